/*
 * Builds and reads the resistor and capacitor network of a cell view, whose storage is made on the
 * first edit. Nets reach their part of it by a number, and nodes list the elements that end at
 * them. Reads go through `findParasitics` and create nothing, whereas anything that goes through
 * an `editParasitics` marks the view as modified.
 */
#include "libcdb/parasitics.h"

#include "libcdb/cellView.h"

namespace cdb {

parasitics& cellView::editParasitics()
{
    if (!m_parasitics)
        m_parasitics = std::make_unique<parasitics>();
    m_modified = m_edited = true;
    return *m_parasitics;
}

capacitor* cellView::dbCreateCapacitor(const capacitor& element)
{
    // Growing a deque at its end does not move its elements, so the pointers that the nodes keep
    // stay valid. Both ends must be set, as they are followed without a check.
    capacitor* made = &editParasitics().capacitors.emplace_back(element);
    made->name = m_arena.copy(element.name);
    made->first->m_capacitors.push_back(made);
    // An element with both ends on one node is listed there once.
    if (made->second != made->first)
        made->second->m_capacitors.push_back(made);
    return made;
}

resistor* cellView::dbCreateResistor(const resistor& element)
{
    resistor* made = &editParasitics().resistors.emplace_back(element);
    made->name = m_arena.copy(element.name);
    made->first->m_resistors.push_back(made);
    if (made->second != made->first)
        made->second->m_resistors.push_back(made);
    return made;
}

const parasitics::OfNet* net::findParasitics() const
{
    // Numbers start at 1 and 0 means no entry, so number 3 is `nets[2]`. A number above 0 implies
    // that the view's network exists, since `editParasitics` makes it before giving one out.
    return m_parasiticsNumber > 0 ? &m_owner->m_parasitics->nets[m_parasiticsNumber - 1] : nullptr;
}

parasitics::OfNet& net::editParasitics()
{
    std::deque<parasitics::OfNet>& nets = m_owner->editParasitics().nets;
    if (m_parasiticsNumber == 0) {
        nets.emplace_back();
        m_parasiticsNumber = static_cast<uint32_t>(nets.size());
    }
    return nets[m_parasiticsNumber - 1];
}

subnet* net::createSubNet(std::string_view name, Point position)
{
    // This comes first because it also creates the network that is dereferenced below. It marks
    // the view as modified even when the node turns out to exist.
    nameTable<subnet>& table = editParasitics().subNets;
    subnet* node = table.find(name);
    if (!node) {
        node = &m_owner->m_parasitics->subNets.emplace_back(m_owner->m_arena.copy(name), *this, position);
        table.add(node);
    }
    return node;
}

subnet* net::getSubNet(std::string_view name) const
{
    const parasitics::OfNet* network = findParasitics();
    return network ? network->subNets.find(name) : nullptr;
}

liveRange<subnet> net::subNets() const
{
    const parasitics::OfNet* network = findParasitics();
    return network ? network->subNets.all() : liveRange<subnet>();
}

size_t net::getNumSubNets() const
{
    const parasitics::OfNet* network = findParasitics();
    return network ? network->subNets.size() : 0;
}

void net::adoptSubNet(subnet& node)
{
    if (node.m_net == this)
        return;
    // The exchange renames the node's owner and yields the former net, whose table then drops the
    // node. The node itself stays in place, so its resistors and capacitors need no change.
    std::exchange(node.m_net, this)->editParasitics().subNets.remove(&node);
    editParasitics().subNets.add(&node);
}

float net::totalCapacitance() const
{
    const parasitics::OfNet* network = findParasitics();
    return network ? network->totalCapacitance : 0;
}

void net::setTotalCapacitance(float farads)
{
    editParasitics().totalCapacitance = farads;
}

} // namespace cdb
