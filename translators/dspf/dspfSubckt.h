#pragma once

#include "libcdb/library.h"
#include "translators/common/warningLimit.h"
#include "translators/dspf/dspfLine.h"

namespace io {

/// The characters that structure the names of a file.
struct DspfSyntax {
    /// Between the levels of a hierarchical name.
    char divider = '/';
    /// Before the number of a node or the name of a terminal.
    char delimiter = ':';
};

/// Fills the cell view of one `.SUBCKT` from its lines. The operations throw a `DspfFault` for a line that
/// they cannot use.
class DspfSubckt {
public:
    /// `syntax` is followed as it changes. Resistors are drawn on layers of the purpose `layerPurpose`; those
    /// that cannot be are reported through `badResistors`, which may serve several subcircuits.
    DspfSubckt(cdb::cellView& view, const DspfSyntax& syntax, std::string_view layerPurpose,
               WarningLimit& badResistors);

    /// Begins the block of a net, which is then the current one.
    cdb::net& beginNet(std::string_view name);
    /// Leaves no net current.
    void leaveNet() { m_currentNet = nullptr; }

    // The nodes of the current net: `*|S`, `*|P` and `*|I`. Each takes the fields between the brackets.
    void processSubNode(DspfLine::Tokens fields);
    void processPin(DspfLine::Tokens fields);
    void processInstPin(DspfLine::Tokens fields);

    // The elements: dspfElements.cpp and dspfDevices.cpp
    void processCapacitor(const DspfLine& line);
    void processResistor(const DspfLine& line);
    void processInst(const DspfLine& line);

    /// Connects the devices. That has to wait, because the `*|I` lines stand before the devices that they
    /// name.
    void connectInstances();
    /// Draws what had to wait for the positions of its nodes, and updates the view.
    void finish();

private:
    struct Terminal {
        cdb::net* net;
        std::string instName;
        std::string pinName;
    };
    /// A resistor that is drawn from one of its nodes to the other.
    struct Wire {
        cdb::Rect box() const;

        cdb::resistor* resistor;
        cdb::net* net;
        int width;
        std::optional<int> x;
        std::optional<int> y;
    };
    struct ResistorGeometry;
    struct Device;

    /// Microns as database units.
    int toUnits(double microns) const;
    int coordinate(std::string_view text) const { return toUnits(cppLeadingNumber<double>(text)); }

    /// A node that a line of the current block declares. `position` are its coordinates, or no fields.
    cdb::subnet& declareNode(std::string_view name, DspfLine::Tokens position);
    void moveToCurrentNet(cdb::subnet& node);
    /// A node that an element names; it is made when no line has declared it yet.
    cdb::subnet& nodeNamed(std::string_view name);
    cdb::net& getNetFromSubnode(std::string_view name);

    ResistorGeometry readGeometry(const DspfLine& line);
    void draw(cdb::resistor& resistor, const cdb::Rect& box, cdb::net* net);

    cdb::cellView& masterOf(const Device& device);

    cdb::cellView& m_view;
    const DspfSyntax& m_syntax;
    std::string m_layerPurpose;
    WarningLimit& m_badResistors;
    cdb::net* m_currentNet = nullptr;
    cdb::nameTable<cdb::subnet> m_nodes;
    /// The nodes whose net is only a guess from their name.
    std::unordered_set<const cdb::subnet*> m_undeclared;
    std::deque<Terminal> m_terminals;
    std::vector<Wire> m_waitingWires;
};

} // namespace io
