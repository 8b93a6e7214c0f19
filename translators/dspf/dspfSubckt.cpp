// Nets and their nodes.
#include "translators/dspf/dspfSubckt.h"

namespace io {
namespace {

constexpr double labelHeight = 0.1;

// An index past the end gives no fields, which `declareNode` takes as a node without a position.
DspfLine::Tokens fieldsFrom(DspfLine::Tokens fields, size_t index)
{
    return fields.subspan(std::min(index, fields.size()));
}

bool isNumber(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, cppIsDigit);
}

} // namespace

DspfSubckt::DspfSubckt(cdb::cellView& view, const DspfSyntax& syntax, std::string_view layerPurpose,
                       WarningLimit& badResistors)
    : m_view(view), m_syntax(syntax), m_layerPurpose(layerPurpose), m_badResistors(badResistors)
{}

// The range is checked before rounding, so that no value too large for a coordinate is converted.
int DspfSubckt::toUnits(double microns) const
{
    const double units = microns * m_view.dbuPerUU();
    if (!dbFits(units))
        throw DspfFault(cppFormat("Distance of %g microns is out of range", microns));
    return dbRound(units);
}

// The net's own name is declared as a node too, so that an element which names the net itself
// finds it.
cdb::net& DspfSubckt::beginNet(std::string_view name)
{
    m_currentNet = m_view.dbCreateNet(name);
    declareNode(name, {});
    return *m_currentNet;
}

// (node x y)
void DspfSubckt::processSubNode(DspfLine::Tokens fields)
{
    declareNode(fields.front(), fieldsFrom(fields, 1));
}

// (pin type capacitance x y)
void DspfSubckt::processPin(DspfLine::Tokens fields)
{
    const cdb::subnet& node = declareNode(fields.front(), fieldsFrom(fields, 3));
    m_view.dbCreateLabel(node.position, node.name(), R0, labelHeight, db_TextAlign::Centre, cdb::Layer::Text);
}

// (node instance terminal type capacitance x y)
void DspfSubckt::processInstPin(DspfLine::Tokens fields)
{
    // Fetched first: a group with fewer than three fields throws here, before any node is
    // declared.
    const std::string_view pinName = DspfLine::at(fields, 2);
    declareNode(fields.front(), fieldsFrom(fields, 5));
    // The names are copied because the tokens are gone when `connectInstances` needs them.
    m_terminals.push_back({m_currentNet, std::string(fields[1]), std::string(pinName)});
}

cdb::subnet& DspfSubckt::declareNode(std::string_view name, DspfLine::Tokens position)
{
    if (!m_currentNet)
        throw DspfFault("Node " + std::string(name) + " stands in no net");
    // Converted before anything is changed, so a bad or missing coordinate leaves the nodes as
    // they were.
    const cdb::Point point = position.empty()
                                 ? cdb::Point()
                                 : cdb::Point(coordinate(position[0]), coordinate(DspfLine::at(position, 1)));

    cdb::subnet* known = m_nodes.find(name);
    // Only a node with a guessed net is moved; one that an earlier line declared stays where it
    // is.
    if (known && m_undeclared.erase(known) > 0)
        moveToCurrentNet(*known);
    cdb::subnet* node = m_currentNet->createSubNet(name, point);
    if (node != known)
        m_nodes.add(node);
    if (!position.empty())
        node->position = point;
    return *node;
}

// The guessed net is deleted only once nothing is left in it. Nets with pins, such as those from
// the .SUBCKT line, therefore stay.
void DspfSubckt::moveToCurrentNet(cdb::subnet& node)
{
    cdb::net* guessed = node.getNet();
    m_currentNet->adoptSubNet(node);
    const bool wasOnlyAGuess = guessed->getNumSubNets() == 0 && guessed->pins().empty() &&
                               guessed->getNumInstPins() == 0 && guessed->shapes().empty();
    if (wasOnlyAGuess)
        m_view.dbDeleteObj(guessed);
}

// A new node has no position yet. It stays in `m_undeclared` until `declareNode` meets its name,
// and wires that touch it wait for that.
cdb::subnet& DspfSubckt::nodeNamed(std::string_view name)
{
    cdb::subnet* node = m_nodes.find(name);
    if (!node) {
        node = getNetFromSubnode(name).createSubNet(name, {});
        m_nodes.add(node);
        m_undeclared.insert(node);
    }
    return *node;
}

// With ':' as delimiter, "a:3" belongs to net "a", while "a" and ":3" are net names themselves.
// "M1:D" goes to the current net, or to a net of that name when none is current.
cdb::net& DspfSubckt::getNetFromSubnode(std::string_view name)
{
    const size_t delimiter = name.find(m_syntax.delimiter);
    if (delimiter == std::string_view::npos || delimiter == 0)
        return *m_view.dbCreateNet(name);
    if (isNumber(name.substr(delimiter + 1)))
        return *m_view.dbCreateNet(name.substr(0, delimiter));
    // The terminal of an instance.
    return m_currentNet ? *m_currentNet : *m_view.dbCreateNet(name);
}

void DspfSubckt::connectInstances()
{
    for (const Terminal& terminal : m_terminals)
        terminal.net->dbCreateInstPin(terminal.instName, terminal.pinName);
}

// Must run after the last line of the subcircuit, when every node that is declared at all has its
// position.
void DspfSubckt::finish()
{
    for (const Wire& wire : m_waitingWires)
        draw(*wire.resistor, wire.box(), wire.net);
    m_view.update();
}

} // namespace io
