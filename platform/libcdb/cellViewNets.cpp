// What a cell view keeps by name: its nets, its pins and the names of its instances.
#include "libcdb/cellView.h"

namespace cdb {

inst* cellView::dbFindInstByName(std::string_view name)
{
    // Instances may still be waiting for a generated name, and a lookup before this step would
    // miss them.
    nameInstances();
    return m_namedInsts.find(name);
}

void cellView::setInstName(inst& instance, std::string_view name)
{
    if (name.empty() || instance.isDeleted())
        return;
    // The instance leaves the table while it still carries its old name, which the next step
    // overwrites.
    if (instance.givenName())
        m_namedInsts.remove(&instance);
    // The copy outlives the caller's text, which for a generated name is a local string in
    // nameInstances.
    instance.extras().name = m_arena.copy(name);
    m_namedInsts.add(&instance);
}

// A layout has millions of instances whose names nobody asks for, so they are generated only when someone
// does.
void cellView::nameInstances()
{
    const lpp* instances = getLpp(Layer::Instances);
    if (!instances)
        return;
    if (m_unnamedInsts.walks() != &instances->m_objects)
        m_unnamedInsts = layerObjects::cursor(&instances->m_objects);
    // The cursor is kept between calls, so a later call starts behind the instances already
    // handled.
    for (; !m_unnamedInsts.atEnd(); m_unnamedInsts.advance()) {
        inst& instance = *static_cast<inst*>(*m_unnamedInsts);
        // Numbers already taken are skipped: if I0 and I2 were given, two unnamed instances become
        // I1 and I3. As setInstName ignores a deleted instance, the loop would not end for one
        // without the second test.
        while (!instance.givenName() && !instance.isDeleted()) {
            const std::string name = "I" + std::to_string(m_nextInstNumber++);
            if (!m_namedInsts.find(name))
                setInstName(instance, name);
        }
    }
}

void cellView::deleteInst(inst& instance)
{
    for (instPin* terminal : instance.instPins())
        instance.dbDeleteInstPin(terminal);
    if (instance.givenName())
        m_namedInsts.remove(&instance);
}

net* cellView::dbCreateNet(std::string_view name)
{
    net* found = m_nets.find(name);
    if (!found) {
        found = new (m_arena.allocate(sizeof(net))) net(*this, m_arena.copy(name));
        m_nets.add(found);
        m_modified = m_edited = true;
    }
    return found;
}

pin* cellView::dbCreatePin(std::string_view name, net* on, db_PinDirection direction)
{
    if (!on)
        return nullptr;
    // Names are unique across the view, so a pin found here may be on a net other than `on`.
    pin* found = m_pins.find(name);
    if (!found) {
        found = new (m_arena.allocate(sizeof(pin))) pin(m_arena.copy(name), *on, direction);
        m_pins.add(found);
        on->m_pins.push_back(found);
        m_modified = m_edited = true;
    }
    return found;
}

void cellView::dbCreatePort(pin* owner, shape* port)
{
    if (!owner || !port)
        return;
    owner->addPort(port);
    port->setNet(owner->getNet());
}

void cellView::mergeNets(net* into, net* from)
{
    // Merging a net with itself would append to the lists being walked and then delete the net.
    if (into == from)
        return;
    for (pin* terminal : from->pins()) {
        terminal->m_net = into;
        into->m_pins.push_back(terminal);
    }
    for (instPin* terminal : from->instPins())
        into->connect(*terminal);
    for (shape* wire : from->shapes()) {
        wire->assignNet(into);
        into->m_shapes.push_back(wire);
    }
    for (subnet* node : from->subNets())
        into->adoptSubNet(*node);
    // Deleting a net deletes its pins and takes its shapes off any net, so both lists must be
    // empty before `from` goes.
    from->m_pins.clear();
    from->m_shapes.clear();
    dbDeleteObj(from);
}

void cellView::deletePin(pin& terminal)
{
    m_pins.remove(&terminal);
    // The pin lies in arena memory, so it is kept here for its destructor to be run later.
    m_retired.push_back(&terminal);
}

void cellView::deleteNet(net& signal)
{
    for (pin* terminal : signal.pins())
        dbDeleteObj(terminal);
    for (instPin* terminal : signal.instPins())
        terminal->getInst()->dbDeleteInstPin(terminal);
    // The shapes outlive the net and must not keep pointing to it.
    for (shape* wire : signal.shapes())
        wire->assignNet(nullptr);
    signal.m_shapes.clear();
    signal.m_instPins.clear();
    m_nets.remove(&signal);
    m_retired.push_back(&signal);
}

} // namespace cdb
