#include "libcdb/inst.h"

#include "libcdb/busbits.h"
#include "libcdb/cellView.h"
#include "libcdb/library.h"
#include "libcdb/net.h"

#include <optional>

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

namespace {

/// A box's corners turned and mirrored, before they are shifted and kept within the range.
struct OrientedBox {
    OrientedBox(const Rect& box, orient_t orient) : x1(box.left), y1(box.bottom), x2(box.right), y2(box.top)
    {
        if (isMirrored(orient)) {
            y1 = -y1;
            y2 = -y2;
        }
        if (orient & R90) {
            std::swap(x1, y1);
            std::swap(x2, y2);
            x1 = -x1;
            x2 = -x2;
        }
        if (orient & R180) {
            x1 = -x1, y1 = -y1;
            x2 = -x2, y2 = -y2;
        }
    }

    Rect shifted(int64_t dx, int64_t dy) const
    {
        return {dbClamp(x1 + dx), dbClamp(y1 + dy), dbClamp(x2 + dx), dbClamp(y2 + dy)};
    }

    int64_t x1, y1, x2, y2;
};

/// A box oriented and then shifted; the same as `transform::transformRect` without magnification, but in
/// integers, since a million placements each have their box worked out more than once.
Rect shiftedOriented(const Rect& box, orient_t orient, int64_t dx, int64_t dy)
{
    return OrientedBox(box, orient).shifted(dx, dy);
}

} // namespace

Rect inst::boxOf(liveRange<inst, dbObj> placements)
{
    // Placements come in runs of one master and orientation, which need orienting the master's box once.
    Rect box;
    const cellView* runMaster = nullptr;
    orient_t runOrient = R0;
    std::optional<OrientedBox> oriented;
    for (const inst* placement : placements) {
        if (placement->kind() == ObjKind::Array || placement->m_magnification != 1) {
            box.unionWith(placement->bBox());
            continue;
        }
        const cellView* master = placement->getMaster();
        if (!master)
            continue;
        if (master != runMaster || placement->m_orient != runOrient || !oriented) {
            runMaster = master;
            runOrient = placement->m_orient;
            oriented.reset();
            if (!master->bBox().isNull())
                oriented.emplace(master->bBox(), runOrient);
        }
        if (oriented)
            box.unionWith(oriented->shifted(placement->m_origin.x, placement->m_origin.y));
    }
    return box;
}

Rect inst::placed(const Rect& masterBox) const
{
    if (masterBox.isNull())
        return masterBox;
    if (m_magnification != 1) {
        Rect box = getTransform().transformRect(masterBox);
        if (kind() == ObjKind::Array)
            box.unionWith(getTransform(m_grid.rows - 1, m_grid.columns - 1).transformRect(masterBox));
        return box;
    }
    Rect box = shiftedOriented(masterBox, m_orient, m_origin.x, m_origin.y);
    if (kind() == ObjKind::Array) {
        box.unionWith(shiftedOriented(masterBox, m_orient,
                                      m_origin.x + int64_t(m_grid.columns - 1) * m_grid.columnPitch,
                                      m_origin.y + int64_t(m_grid.rows - 1) * m_grid.rowPitch));
    }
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
