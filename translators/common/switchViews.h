// How the netlist writers find the cells below a top cell. An instance is usually bound to a symbol; what is
// written for it is another view of the same cell.
#pragma once

#include "libcdb/library.h"
#include "translators/common/nameList.h"

#include <functional>

namespace io {

/// Whether instances of `master` draw a pin of their schematic, and are no part of the circuit.
bool isPinMaster(const cdb::cellView& master);

/// The views to try for the cell of an instance, in the order of preference, and those at which to stop.
struct SwitchViews {
    NameList switchViews{"schematic symbol"};
    NameList stopViews{"symbol"};

    bool isStop(const cdb::cellView& view) const { return stopViews.contains(view.viewName()); }

    /// The first switch view of the master's cell that `accept`, if given, takes; null when there is none. It
    /// is an error when the master's library knows none of the switch views. The instance must be bound.
    cdb::cellView* switchView(const cdb::inst& instance,
                              const std::function<bool(const cdb::cellView&)>& accept = {}) const;
};

/// The view that stands for the cell of an instance, or null to leave the cell out.
struct ViewChoice {
    cdb::cellView* view = nullptr;
    /// The cell is listed, but its instances are not looked at.
    bool isLeaf = false;
};

/// The cells below a top cell, each once, by the first view that was chosen for it. The top cell is not among
/// them.
struct CellsBelow {
    /// In the order in which they were found.
    std::vector<cdb::cellView*> parentsFirst;
    /// Each after all the cells that it uses.
    std::vector<cdb::cellView*> childrenFirst;
    /// An instance that makes a cell contain itself, or null.
    cdb::inst* cycle = nullptr;
};

/// Walks down from `top`. An instance without a master is reported as an error, and one whose master has the
/// "nlAction" "ignore" is passed over; `choose` is asked for each other one.
CellsBelow cellsBelow(cdb::cellView& top,
                      const std::function<ViewChoice(cdb::inst&, cdb::cellView& master)>& choose);

} // namespace io
