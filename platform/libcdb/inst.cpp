#include "libcdb/inst.h"

#include "libcdb/busbits.h"
#include "libcdb/cellView.h"
#include "libcdb/library.h"
#include "libcdb/net.h"

namespace cdb {

inst::inst(ObjKind kind, cellView& owner, masterRef& master, Point origin, orient_t orient,
           double magnification, const Grid& grid)
    : dbObj(kind, Layer::Instances), m_orient(orient), m_origin(origin), m_grid(grid),
      m_magnification(magnification), m_owner(&owner), m_master(&master)
{}

const char* inst::name() const
{
    if (!m_name)
        m_owner->nameInstances();
    // A deleted instance is never named.
    return m_name ? m_name : "";
}

void inst::instName(std::string_view name)
{
    m_owner->setInstName(*this, name);
}

int inst::numBits() const
{
    return busbits(name()).numBits();
}

const char* inst::libName() const
{
    return m_master->libName.c_str();
}

const char* inst::cellName() const
{
    return m_master->cellName.c_str();
}

const char* inst::viewName() const
{
    return m_master->viewName.c_str();
}

void inst::cellName(std::string_view name)
{
    refer(m_owner->lib()->refTo(libName(), name, viewName()));
}

cellView* inst::getMaster() const
{
    return m_unbound ? nullptr : m_master->resolve();
}

void inst::setMaster(cellView* master)
{
    if (!master) {
        m_unbound = true;
        m_owner->noteChange(*this);
    } else if (master != getMaster()) {
        refer(m_owner->lib()->refTo(*master));
    }
}

void inst::refer(masterRef& master)
{
    m_master = &master;
    m_unbound = false;
    m_owner->noteChange(*this);
}

void inst::origin(Point origin)
{
    m_origin = origin;
    m_owner->noteChange(*this);
}

void inst::orient(orient_t orient)
{
    m_orient = orient;
    m_owner->noteChange(*this);
}

Rect inst::placed(const Rect& masterBox) const
{
    Rect box = getTransform().transformRect(masterBox);
    if (kind() == ObjKind::Array)
        box.unionWith(getTransform(m_grid.rows - 1, m_grid.columns - 1).transformRect(masterBox));
    return box;
}

Rect inst::bBox() const
{
    const cellView* master = getMaster();
    return master ? placed(master->bBox()) : Rect();
}

Rect inst::getBoundary() const
{
    const cellView* master = getMaster();
    return master ? placed(master->getBoundary()) : Rect();
}

const char* inst::getPlacementStatusStr() const
{
    static constexpr const char* words[] = {"", "UNPLACED", "PLACED", "FIXED", "COVER"};
    return words[static_cast<size_t>(m_status)];
}

const char* inst::getPlacementSourceStr() const
{
    static constexpr const char* words[] = {"", "", "NETLIST", "DIST", "USER", "TIMING"};
    return words[static_cast<size_t>(m_source)];
}

instPin* inst::dbCreateInstPin(net* to, std::string_view pinName)
{
    if (!to)
        return nullptr;
    instPin* terminal = dbFindInstPinByName(pinName);
    if (!terminal) {
        cppArena& arena = m_owner->m_arena;
        terminal = new (arena.allocate(sizeof(instPin))) instPin(*this, arena.copy(pinName));
        if (!m_pins)
            m_pins = std::make_unique<nameTable<instPin>>();
        m_pins->add(terminal);
    }
    to->connect(*terminal);
    return terminal;
}

instPin* inst::dbFindInstPinByName(std::string_view pinName) const
{
    return m_pins ? m_pins->find(pinName) : nullptr;
}

void inst::dbDeleteInstPin(instPin* terminal)
{
    net::disconnect(*terminal);
    m_pins->remove(terminal);
}

liveRange<instPin> inst::instPins() const
{
    return m_pins ? m_pins->all() : liveRange<instPin>();
}

} // namespace cdb
