// Connectivity: nets, the pins of a cell view, and the terminals of its instances.
#pragma once

#include "libcdb/liveRange.h"
#include "libcdb/parasitics.h"
#include "libcdb/shapes.h"

enum class db_PinDirection : uint8_t { Input = 0, Output = 1, Inout = 2, Feedthru = 3, OutputTristate = 4 };

namespace cdb {

class cellView;
class inst;
class net;
class nonDefRule;

/// What a net or pin carries.
enum class SignalUse : uint8_t { Signal, Analog, Clock, Ground, Power, Reset, Scan, Tieoff, TieHi, TieLo };

/// How a pin is meant to be connected.
enum class PinShape : uint8_t { None, Abutment, Ring, Feedthru };

/// The connection of one terminal of an instance to a net. It goes by name and needs no master.
class instPin {
public:
    const char* getName() const { return m_name; }
    const char* name() const { return m_name; }
    inst* getInst() const { return m_inst; }
    net* getNet() const { return m_net; }

    /// Whether the connection is special wiring's, as those of the supplies are.
    bool isSpecial() const { return m_special; }
    void setSpecial(bool special) { m_special = special; }

    /// Whether the master's pin of this name, or else the net, is used for power or ground.
    bool isSupplyPin() const;

private:
    friend class inst;
    friend class net;
    instPin(inst& owner, const char* name) : m_name(name), m_inst(&owner) {}

    const char* m_name;
    inst* m_inst;
    net* m_net = nullptr;
    /// Where it stands in its net's list.
    uint32_t m_position = 0;
    bool m_special = false;
};

/// What nets and pins have in common.
class signal : public dbObj {
public:
    const char* name() const { return m_name; }

    SignalUse use() const { return m_use; }
    void setUse(SignalUse use) { m_use = use; }
    /// The use as LEF and DEF spell it, or null for an ordinary signal.
    const char* getUseStr() const;
    bool isSupply() const { return m_use == SignalUse::Power || m_use == SignalUse::Ground; }

    /// Whether it is special or global, as the supplies are.
    bool isSpecial() const { return m_special; }
    void setSpecial(bool special) { m_special = special; }

protected:
    signal(ObjKind kind, const char* name) : dbObj(kind), m_name(name) {}

private:
    SignalUse m_use = SignalUse::Signal;
    const char* m_name;
};

/// A terminal of a cell view. It is always on a net; its ports are the shapes at which it can be reached.
class pin : public signal {
public:
    net* getNet() const { return m_net; }
    const char* getNetName() const;

    db_PinDirection direction() const { return m_direction; }
    void setDirection(db_PinDirection direction) { m_direction = direction; }
    /// The direction as LEF spells it.
    const char* getDirStr() const;

    PinShape pinShape() const { return m_shape; }
    void setPinShape(PinShape shape) { m_shape = shape; }
    /// The pin shape as LEF spells it, or null for none.
    const char* getShapeStr() const;

    /// The bit range of a vector pin as its netlist gave it, or empty.
    const char* bits() const { return m_bits.c_str(); }
    void setBits(std::string_view range) { m_bits = range; }

    /// Whether the netlist declared the pin as a bit of a vector, as bit 3 of `input [3:0] d` is "d[3]", and
    /// not as a name of its own that only looks like one, as `\d[3] ` is.
    bool isDeclaredBit() const { return m_isDeclaredBit; }
    void setDeclaredBit(bool isBit) { m_isDeclaredBit = isBit; }

    void addPort(shape* port) { m_ports.push_back(port); }
    liveRange<shape> ports() const { return liveRange<shape>(m_ports); }

private:
    friend class cellView;
    pin(const char* name, net& owner, db_PinDirection direction)
        : signal(ObjKind::Pin, name), m_net(&owner), m_direction(direction)
    {}

    net* m_net;
    std::vector<shape*> m_ports;
    std::string m_bits;
    db_PinDirection m_direction;
    PinShape m_shape = PinShape::None;
    bool m_isDeclaredBit = false;
};

class net : public signal {
public:
    /// What is on the net, each in the order in which it joined.
    liveRange<pin> pins() const { return liveRange<pin>(m_pins); }
    liveRange<instPin> instPins() const { return liveRange<instPin>(m_instPins); }
    liveRange<shape> shapes() const { return liveRange<shape>(m_shapes); }
    size_t getNumInstPins() const { return m_numInstPins; }

    /// More than 1 for a bus, whose name ends with a bit range.
    int numBits() const;

    /// The rule of the library by which the net is routed, or null.
    const nonDefRule* getNonDefRule() const { return m_rule; }
    void setNonDefRule(const nonDefRule* rule) { m_rule = rule; }

    /// Connects a terminal of the instance of that name, as `inst::dbCreateInstPin` does; null when the cell
    /// view has no such instance.
    instPin* dbCreateInstPin(std::string_view instName, std::string_view pinName);

    /// Disconnects that terminal; false when it is not on this net.
    bool dbDeleteInstPin(std::string_view instName, std::string_view pinName);

    /// The nodes of the net's parasitic network. Creating one that exists returns it unchanged.
    subnet* createSubNet(std::string_view name, Point position);
    subnet* getSubNet(std::string_view name) const;
    liveRange<subnet> subNets() const;
    size_t getNumSubNets() const;
    /// Takes `node` over from another net of the cell view, with all that ends at it.
    void adoptSubNet(subnet& node);

    /// In farads, as an extractor gave it; 0 when none has.
    float totalCapacitance() const;
    void setTotalCapacitance(float farads);

private:
    friend class cellView;
    friend class inst;
    friend class shape;
    net(cellView& owner, const char* name) : signal(ObjKind::Net, name), m_owner(&owner) {}

    /// Takes `terminal` over from the net that it is on.
    void connect(instPin& terminal);
    static void disconnect(instPin& terminal);
    const parasitics::OfNet* findParasitics() const;
    parasitics::OfNet& editParasitics();

    cellView* m_owner;
    const nonDefRule* m_rule = nullptr;
    std::vector<pin*> m_pins;
    std::vector<instPin*> m_instPins;
    std::vector<shape*> m_shapes;
    uint32_t m_numInstPins = 0;
    /// Its place in the cell view's parasitics, from 1. Unlike a pointer, this fits what would be padding.
    uint32_t m_parasiticsNumber = 0;
};

} // namespace cdb
