// The devices that the CDL reader makes masters for.
#pragma once

#include "libcdb/cdb.h"

namespace io {

/// One kind of device: how its element line is laid out, and what its master holds.
struct CdlDeviceKind {
    using Polyline = std::vector<cdb::Point>;

    struct Pin {
        const char* name;
        db_PinDirection direction;
        /// The centre of its square.
        cdb::Point at;
    };

    /// The "type" of the master, and what messages call the device.
    const char* type = nullptr;
    const char* noun = nullptr;
    /// The pins that the nodes of a line are connected to, in the line's order.
    std::vector<std::string_view> terminals = {};
    /// The master of a line that names no model, and the property that its bare value goes into. Both are
    /// null for a device that needs a model.
    const char* defaultMaster = nullptr;
    const char* valueName = nullptr;

    std::vector<Pin> pins = {};
    /// A device without lines is drawn as a box, and its pins have no ports.
    std::vector<Polyline> lines = {};
    std::vector<Polyline> nArrow = {};
    std::vector<Polyline> pArrow = {};

    /// Fills an empty view with the master's pins, symbol and type.
    void drawMaster(cdb::cellView& master, char polarity) const;
};

extern const CdlDeviceKind cdlMos, cdlDiode, cdlResistor, cdlCapacitor, cdlInductor, cdlBipolar, cdlFet;

/// The property of an instance whose line has another letter than the kind of its master gives, such as a
/// call of a subcircuit that is also the model of an M line: it holds that letter, so that the line is
/// written back with its own letter and terminals.
inline constexpr const char* cdlElementLetter = "elementLetter";

/// The kind that the "type" of `master` names, or null.
const CdlDeviceKind* deviceKindOf(const cdb::cellView& master);

} // namespace io
