#pragma once

#include "libcdb/cellView.h"

namespace io {

/// The names of the nets that stand for the constants 1 and 0.
struct Supplies {
    /// Makes the nets in `view`, or finds them.
    cdb::net* createPower(cdb::cellView& view) const;
    cdb::net* createGround(cdb::cellView& view) const;

    std::string_view power;
    std::string_view ground;
};

/// `[first:last]`, which runs up or down.
struct VerilogRange {
    int64_t width() const { return std::abs(int64_t(last) - first) + 1; }
    /// The index at `position`, which counts from 0 at `first`.
    int at(int64_t position) const { return int(first <= last ? first + position : first - position); }
    bool contains(int index) const
    {
        return std::min(first, last) <= index && index <= std::max(first, last);
    }

    friend bool operator==(const VerilogRange&, const VerilogRange&) = default;

    int first = 0;
    int last = 0;
};

/// The pins behind each name that an instance can connect, the most significant first.
using VerilogPorts = cppStringMap<std::vector<const cdb::pin*>>;

/// The ports of a master that was not declared in the file: its pins, and a vector `D` for pins that are
/// named like `D[3]` or `D<3>`.
VerilogPorts portsOf(const cdb::cellView& master);

/// What a module declares, and the nets and pins that its names stand for. The database has no vectors: bit 3
/// of `d` is the net "d[3]". Names point into the file's text.
class VerilogModule {
public:
    explicit VerilogModule(cdb::cellView& view) : m_view(&view) {}
    cdb::cellView& view() const { return *m_view; }

    void addPort(std::string_view name);
    /// False when there is no such port.
    bool setDirection(std::string_view name, db_PinDirection direction);
    /// Throws a `VerilogFault` for a vector that has been declared with another range.
    void declareVector(std::string_view name, VerilogRange range);
    /// A wire of the use Power or Ground is a supply1 or supply0.
    void addWire(std::string_view name, cdb::SignalUse use) { m_wires.emplace_back(name, use); }

    /// Makes the pins and nets when all declarations are in, and returns the ports.
    VerilogPorts createPinsAndNets(const Supplies& supplies);

    /// The range of a vector, or null.
    const VerilogRange* rangeOf(std::string_view name) const;
    /// The net of a name that is no vector, and that of a vector's bit. One that was not declared is made.
    cdb::net* scalar(std::string_view name) const;
    cdb::net* bit(std::string_view name, int index) const;

private:
    std::vector<cdb::net*> createNets(std::string_view name) const;

    cdb::cellView* m_view;
    std::vector<std::string_view> m_ports;
    std::vector<std::pair<std::string_view, cdb::SignalUse>> m_wires;
    std::unordered_map<std::string_view, db_PinDirection> m_directions;
    std::unordered_map<std::string_view, VerilogRange> m_vectors;
};

} // namespace io
