#pragma once

#include "libcdb/busbits.h"
#include "libcdb/cellView.h"
#include "translators/verilog/businfo.h"

#include <map>

namespace io {

/// `name` as Verilog spells it: escaped if need be, and then with the blank that ends it.
std::string verilogName(std::string_view name);

/// How the pins, nets and instances of a cell view are spelt in its module. Verilog has one name space for
/// all three, so a name that is taken gets a number.
class VerilogScope {
public:
    struct Port {
        const cdb::pin* pin;
        std::string name;
        /// Such as "[7:0]", or empty.
        std::string range;
        size_t width = 1;
        /// Whether the port's name is also its net's, so that no assign has to join them.
        bool isItsNet = false;
        /// Those of a vector, each with its own spelling, as "d[3]".
        std::vector<std::pair<const cdb::pin*, std::string>> bits = {};
    };

    /// Covers all nets and pins `name<m:n>` of one name.
    struct Vector {
        bool contains(int index) const;
        int width() const { return std::abs(bus.last - bus.first) + 1; }
        std::string range() const;
        std::string bit(int index) const { return name + '[' + std::to_string(index) + ']'; }

        businfo bus;
        std::string name;
        /// Whether a port declares it.
        bool isPort = false;
        /// Whether it gathers bits named like "d[3]", rather than ranges like "d<7:0>".
        bool isOfBits = false;
        /// The ports that are one of its bits, by rising index.
        std::map<int, const Port*> bitPorts = {};
    };

    /// A bit of a port; position 0 is the most significant.
    struct PortBit {
        const Port* port;
        size_t position;
    };

    /// Who declares the module: the file being written, or the library of a cell that the file only
    /// instantiates, as that of a LEF macro.
    enum class Declared { InFile, ByLibrary };

    /// A library declares a vector of pins such as "D[3]" from its highest index, whatever order the view
    /// lists them in; the file declares it in the pins' order where their indices run one by one.
    VerilogScope(const cdb::cellView& view, Declared declared);
    VerilogScope(const VerilogScope&) = delete;
    VerilogScope& operator=(const VerilogScope&) = delete;

    /// The pins, in their order, but for the supplies that a module has without declaring them. The bits of
    /// a vector port are one port.
    const std::vector<Port>& ports() const { return m_ports; }
    const std::vector<Vector>& vectors() const { return m_vectors; }
    /// The supply nets that are no port's own.
    const std::vector<const cdb::net*>& supplies() const { return m_supplies; }

    const Port* findPort(const cdb::pin* pin) const;
    /// Where a bit with a name like "A<3>" lies, be it a port by itself or part of one; null when nowhere.
    const PortBit* findPortBit(std::string_view name) const;
    /// Whether each of these bits lies somewhere.
    bool hasPortBits(const cdb::BusBits& bits) const;

    /// A net as an expression, and its bit at `position`. A supply is a constant.
    const std::string& netText(const cdb::net& net) const { return m_netTexts.at(&net); }
    std::string netBitText(const cdb::net& net, int position) const;
    /// Whether the net is neither a supply, a port nor part of a vector.
    bool isPlainWire(const cdb::net& net) const { return m_plainWires.contains(&net); }

    /// Takes `name`, or one like it that is free, and returns its spelling.
    std::string claim(std::string_view name);

private:
    /// A vector of the bits named like "d[3]", with the pins that it is made of if it is a port.
    struct BitVector {
        std::string_view base;
        businfo bus;
        std::vector<const cdb::pin*> pins;
    };

    void coverBus(std::string_view name);
    std::vector<BitVector> findBitVectors(const cdb::cellView& view, Declared declared) const;
    void addPort(const cdb::pin& pin);
    void addVectorPort(const BitVector& bits, Vector& vector);
    void indexPortBits(const Port& port);
    std::string spellNet(const cdb::net& net);
    std::string spellSlice(const cdb::BusBits& slice) const;
    Vector* findVector(std::string_view base);

    std::vector<Port> m_ports;
    std::vector<Vector> m_vectors;
    std::unordered_map<std::string_view, size_t> m_vectorsByBase;
    std::unordered_map<const cdb::pin*, const Port*> m_portsByPin;
    cppStringMap<PortBit> m_portBits;
    std::unordered_map<const cdb::net*, std::string> m_netTexts;
    std::unordered_set<const cdb::net*> m_plainWires;
    std::vector<const cdb::net*> m_supplies;
    cppStringSet m_taken;
    size_t m_renamed = 0;
};

/// The name of the port for a pin or terminal, if that is free: "A" for `A<7:0>`, and "A_3_" for `A<3>`.
std::string portNameOf(std::string_view pinName);

/// `name` with square brackets for the angle brackets of its bit or range.
std::string withSquareBrackets(std::string_view name);

/// The range that gives a vector as many bits as `bits` has, and where it can the same indices.
std::string rangeText(const cdb::BusBits& bits);

/// "{ a, b }".
std::string concatenation(const std::vector<std::string>& elements);

} // namespace io
