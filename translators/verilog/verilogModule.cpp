/*
 * Keeps what a module's header and declarations say, and turns it into nets and pins of the cell
 * view once all of it is known. addPort() has to come before setDirection(), which changes only
 * ports that exist; ranges may arrive in between, as createPinsAndNets() looks them up last.
 * scalar() and bit() alone decide which net a Verilog name stands for, so that pins, wires and
 * later lookups arrive at the same one. portsOf() builds the same kind of port list from the pins
 * of a cell view.
 */
#include "translators/verilog/verilogModule.h"

#include "translators/verilog/verilogLexer.h"
#include "translators/verilog/verilogNames.h"

namespace io {
namespace {

/// A vector with this range is kept as a net without an index.
constexpr VerilogRange singleBit{0, 0};

cdb::net* createSupply(cdb::cellView& view, std::string_view name, cdb::SignalUse use)
{
    cdb::net* net = view.dbCreateNet(name);
    net->setUse(use);
    net->setSpecial(true);
    return net;
}

} // namespace

cdb::net* Supplies::createPower(cdb::cellView& view) const
{
    return createSupply(view, power, cdb::SignalUse::Power);
}

cdb::net* Supplies::createGround(cdb::cellView& view) const
{
    return createSupply(view, ground, cdb::SignalUse::Ground);
}

// Pins `D<0>` and `D<1>` give three entries: `D` with both pins, `D<1>` first, and one for each
// pin under its full name.
VerilogPorts portsOf(const cdb::cellView& master)
{
    VerilogPorts ports;
    for (const cdb::pin* pin : master.pins()) {
        if (const auto bit = asBit(pin->name()))
            ports[std::string(bit->base)].push_back(pin);
    }
    // A module's pins stand in the order of their declaration. Other masters list theirs in any order.
    if (!cppIsEqual(master.viewName(), "verilog")) {
        // So far the map holds only names that asBit() could take apart, so the index is there to
        // sort by.
        for (auto& [name, pins] : ports)
            std::ranges::sort(pins, std::greater(), [](auto* pin) { return asBit(pin->name())->index; });
    }
    // This has to follow the sort, which cannot handle a name without an index. A pin named just
    // `D` replaces the list gathered from the bits of `D`.
    for (const cdb::pin* pin : master.pins())
        ports[pin->name()] = {pin};
    return ports;
}

void VerilogModule::addPort(std::string_view name)
{
    // A port is an input until a declaration says otherwise. A name repeated in the header stays
    // one port.
    if (m_directions.try_emplace(name, db_PinDirection::Input).second)
        m_ports.push_back(name);
}

bool VerilogModule::setDirection(std::string_view name, db_PinDirection direction)
{
    const auto port = m_directions.find(name);
    if (port != m_directions.end())
        port->second = direction;
    return port != m_directions.end();
}

void VerilogModule::declareVector(std::string_view name, VerilogRange range)
{
    // `output [3:0] q` and `wire [3:0] q` agree, but `[0:3]` would not, although it covers the
    // same bits.
    if (m_vectors.try_emplace(name, range).first->second != range)
        throw VerilogFault("Vector " + std::string(name) + " is declared with two ranges");
}

VerilogPorts VerilogModule::createPinsAndNets(const Supplies& supplies)
{
    VerilogPorts ports;
    // The ports come first, since the supplies below are judged by whether a pin of their name
    // exists already.
    for (const std::string_view name : m_ports) {
        std::vector<const cdb::pin*>& pins = ports[std::string(name)];
        const VerilogRange* range = rangeOf(name);
        for (cdb::net* net : createNets(name)) {
            cdb::pin* pin = m_view->dbCreatePin(net->name(), net, m_directions[name]);
            pin->setDeclaredBit(range && *range != singleBit);
            pins.push_back(pin);
        }
    }
    for (cdb::net* net : {supplies.createPower(*m_view), supplies.createGround(*m_view)}) {
        // A supply that the module does not declare reaches it everywhere, as a global net, and is no port.
        const bool isDeclared = m_view->dbFindPinByName(net->name());
        cdb::pin* pin = m_view->dbCreatePin(net->name(), net, db_PinDirection::Inout);
        pin->setSpecial(pin->isSpecial() || !isDeclared);
        ports.insert({net->name(), {pin}});
    }
    // A plain wire leaves the use alone, as its net may be one of the supplies made above.
    for (const auto& [name, use] : std::exchange(m_wires, {})) {
        for (cdb::net* net : createNets(name)) {
            if (use != cdb::SignalUse::Signal)
                net->setUse(use);
        }
    }
    return ports;
}

std::vector<cdb::net*> VerilogModule::createNets(std::string_view name) const
{
    const VerilogRange* range = rangeOf(name);
    if (!range)
        return {scalar(name)};
    std::vector<cdb::net*> nets;
    // `[7:4]` has the width 4 and gives the bits 7, 6, 5 and 4.
    for (int64_t position = 0; position < range->width(); ++position)
        nets.push_back(bit(name, range->at(position)));
    return nets;
}

const VerilogRange* VerilogModule::rangeOf(std::string_view name) const
{
    const auto found = m_vectors.find(name);
    return found == m_vectors.end() ? nullptr : &found->second;
}

cdb::net* VerilogModule::scalar(std::string_view name) const
{
    // The escaped name `\d[3] ` and bit 3 of a vector `d` are two nets. Where a module has both, the first is
    // spelt as DEF spells it.
    const auto lookalike = name.ends_with(']') ? asBit(name) : std::nullopt;
    // With `d` declared as `[7:4]`, `\d[3] ` collides with no bit and keeps its name.
    const VerilogRange* range = lookalike ? rangeOf(lookalike->base) : nullptr;
    if (range && *range != singleBit && range->contains(lookalike->index))
        return m_view->dbCreateNet(std::string(lookalike->base) + cppFormat("\\[%d\\]", lookalike->index));
    return m_view->dbCreateNet(name);
}

cdb::net* VerilogModule::bit(std::string_view name, int index) const
{
    // After `wire [0:0] a`, `a[0]` is the net `a`. Without that declaration it is the net `a[0]`.
    if (const VerilogRange* range = index == 0 ? rangeOf(name) : nullptr; range && *range == singleBit)
        return scalar(name);
    return m_view->dbCreateNet(std::string(name) + '[' + std::to_string(index) + ']');
}

} // namespace io
