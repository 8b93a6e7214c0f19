/*
 * Spells the uses, directions and shapes of pins as words, and keeps the link between nets and
 * instance terminals. A terminal records its net and its index in that net's list, and both sides
 * change together in `connect` and `disconnect`. Leaving a net blanks the slot rather than erasing
 * it, so the indices of the other terminals hold; a separate count tracks the occupied slots.
 */
#include "libcdb/net.h"

#include "libcdb/busbits.h"
#include "libcdb/cellView.h"
#include "libcdb/inst.h"

namespace cdb {

bool instPin::isSupplyPin() const
{
    const cellView* master = m_inst->getMaster();
    const pin* masterPin = master ? master->dbFindPinByName(m_name) : nullptr;
    // The master's pin decides whenever there is one, even against the net's use. The net is asked
    // only when the master or its pin is not found.
    return masterPin ? masterPin->isSupply() : m_net && m_net->isSupply();
}

const char* signal::getUseStr() const
{
    // Indexed by the value of `SignalUse`, so the order here must follow that enumeration.
    static constexpr const char* words[] = {nullptr, "ANALOG", "CLOCK",  "GROUND", "POWER",
                                            "RESET", "SCAN",   "TIEOFF", "TIEHI",  "TIELO"};
    return words[static_cast<size_t>(m_use)];
}

const char* pin::getNetName() const
{
    return m_net->name();
}

const char* pin::getDirStr() const
{
    static constexpr const char* words[] = {"INPUT", "OUTPUT", "INOUT", "FEEDTHRU", "OUTPUT TRISTATE"};
    return words[static_cast<size_t>(m_direction)];
}

const char* pin::getShapeStr() const
{
    static constexpr const char* words[] = {nullptr, "ABUTMENT", "RING", "FEEDTHRU"};
    return words[static_cast<size_t>(m_shape)];
}

int net::numBits() const
{
    return busbits(name()).numBits();
}

instPin* net::dbCreateInstPin(std::string_view instName, std::string_view pinName)
{
    inst* instance = m_owner->dbFindInstByName(instName);
    return instance ? instance->dbCreateInstPin(this, pinName) : nullptr;
}

bool net::dbDeleteInstPin(std::string_view instName, std::string_view pinName)
{
    inst* instance = m_owner->dbFindInstByName(instName);
    instPin* terminal = instance ? instance->dbFindInstPinByName(pinName) : nullptr;
    // A terminal of that name may be on another net, and is then left alone.
    if (!terminal || terminal->m_net != this)
        return false;
    instance->dbDeleteInstPin(terminal);
    return true;
}

void net::connect(instPin& terminal)
{
    if (terminal.m_net == this)
        return;
    disconnect(terminal);
    terminal.m_net = this;
    // The index comes from the list's length, blank slots included, and not from the count: with
    // three slots of which one is blank, the newcomer gets 3 and the count goes from 2 to 3.
    terminal.m_position = static_cast<uint32_t>(m_instPins.size());
    m_instPins.push_back(&terminal);
    ++m_numInstPins;
}

void net::disconnect(instPin& terminal)
{
    if (net* former = std::exchange(terminal.m_net, nullptr)) {
        former->m_instPins[terminal.m_position] = nullptr;
        --former->m_numInstPins;
    }
}

} // namespace cdb
