// The resistor and capacitor network that an extractor finds in the wiring of a cell view.
#pragma once

#include "libcdb/geometry.h"
#include "libcdb/nameTable.h"

#include <deque>

namespace cdb {

class net;
class subnet;

struct capacitor {
    std::string_view name;
    subnet* first = nullptr;
    subnet* second = nullptr;
    /// In farads.
    double value = 0;
    Point origin;
    /// The extractor's numbers for the layers of the two plates, or -1.
    int16_t firstLevel = -1;
    int16_t secondLevel = -1;
};

struct resistor {
    std::string_view name;
    subnet* first = nullptr;
    subnet* second = nullptr;
    /// The rectangle that was drawn for it; without one, just its position.
    Rect box;
    /// In ohms.
    float value = 0;
    int16_t layer = -1;
};

/// A node of the network: one place on a net.
class subnet {
public:
    subnet(const char* name, net& owner, Point position) : position(position), m_name(name), m_net(&owner) {}

    const char* name() const { return m_name; }
    net* getNet() const { return m_net; }

    /// What ends here, in the order of its creation.
    std::span<capacitor* const> capacitors() const { return m_capacitors; }
    std::span<resistor* const> resistors() const { return m_resistors; }

    Point position;

private:
    friend class cellView;
    friend class net;

    const char* m_name;
    net* m_net;
    std::vector<capacitor*> m_capacitors;
    std::vector<resistor*> m_resistors;
};

/// How a cell view holds its network. A view without one has none of this.
struct parasitics {
    struct OfNet {
        nameTable<subnet> subNets;
        float totalCapacitance = 0;
    };

    std::deque<OfNet> nets;
    std::deque<subnet> subNets;
    std::deque<capacitor> capacitors;
    std::deque<resistor> resistors;
};

} // namespace cdb
