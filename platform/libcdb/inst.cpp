/*
 * Places one cell view inside another and works out the area that the placement covers. An
 * instance points to a shared record of its master's names, which is resolved to a cell view on
 * demand, so boxes follow the master as it is when they are asked for. Changes of master, origin
 * or orientation are stored first and then reported to the owner. Grid, magnification, name and
 * pins sit in a separate block that is made when first needed.
 */
#include "libcdb/inst.h"

#include "libcdb/busbits.h"
#include "libcdb/cellView.h"
#include "libcdb/library.h"
#include "libcdb/net.h"

namespace cdb {

inst::~inst()
{
    // The extras are in the owner's arena, which runs no destructors.
    if (m_extras)
        m_extras->~Extras();
}

inst::Extras& inst::extras()
{
    if (!m_extras)
        m_extras = new (m_owner->m_arena.allocate(sizeof(Extras))) Extras();
    return *m_extras;
}

const char* inst::name() const
{
    if (!givenName())
        m_owner->nameInstances();
    // A deleted instance is never named.
    return givenName() ? givenName() : "";
}

void inst::instName(std::string_view name)
{
    m_owner->setInstName(*this, name);
}

int inst::numBits() const
{
    // Goes through name(), so asking for the width can cause the owner to name its instances.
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

void inst::setMaster(cellView* master)
{
    // An unbound instance keeps m_master, so its names can still be read. As getMaster() is null
    // then, any later non-null master counts as different and binds it again through refer().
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

Rect PlacedBoxes::of(const inst& placement)
{
    // Arrays and magnified placements need more than a turn and a shift, and leave the kept box
    // untouched.
    if (!placement.isSingleAtSize())
        return placement.bBox();
    const cellView* master = placement.getMaster();
    if (!master || master->bBox().isNull())
        return {};
    // The master's box and the orientation decide the turned box, whichever master it is.
    if (master->bBox() != m_masterBox || placement.m_orient != m_orient) {
        m_masterBox = master->bBox();
        m_orient = placement.m_orient;
        m_turned = OrientedBox(m_masterBox, m_orient);
    }
    return m_turned.shifted(placement.m_origin.x, placement.m_origin.y);
}

void PlacementsBox::addAnother(const inst& placement)
{
    if (!placement.isSingleAtSize()) {
        m_others.push_back(&placement);
        return;
    }
    if (placement.m_unbound)
        return;
    const Key key{placement.m_master, placement.m_orient};
    if (!m_last || !(key == m_lastKey)) {
        // The pointer outlasts later insertions, since an unordered_map never moves its elements
        // when it rehashes.
        m_last = &m_origins[key];
        m_lastKey = key;
    }
    *m_last += placement.m_origin;
}

Rect PlacementsBox::box() const
{
    Rect box;
    for (const inst* other : m_others)
        box.unionWith(other->bBox());
    for (const auto& [key, origins] : m_origins) {
        const cellView* master = key.master->resolve();
        if (!master || master->bBox().isNull())
            continue;
        // With the turned box (0,0)-(10,10) and origins from (0,0) to (100,50), the two shifts
        // give (0,0)-(110,60).
        const OrientedBox turned(master->bBox(), key.orient);
        box.unionWith(turned.shifted(origins.left, origins.bottom));
        box.unionWith(turned.shifted(origins.right, origins.top));
    }
    return box;
}

Rect inst::boxOf(layerRange<inst> placements)
{
    PlacementsBox around;
    for (const inst* placement : placements)
        around.add(*placement);
    return around.box();
}

Rect inst::placed(const Rect& masterBox) const
{
    if (masterBox.isNull())
        return masterBox;
    // The elements lie evenly between the first and the last, so the box around those two holds
    // the whole array, also with negative pitches.
    const Grid& last = grid();
    if (magnification() != 1) {
        Rect box = getTransform().transformRect(masterBox);
        if (kind() == ObjKind::Array)
            box.unionWith(getTransform(last.rows - 1, last.columns - 1).transformRect(masterBox));
        return box;
    }
    // In integers, without `transform`, since a million placements each have their box worked out.
    const OrientedBox turned(masterBox, m_orient);
    Rect box = turned.shifted(m_origin.x, m_origin.y);
    if (kind() == ObjKind::Array) {
        // Widened before multiplying, since up to 65534 steps of a large pitch overflow an int.
        // Four columns at pitch 10 put the last one 30 from the first.
        box.unionWith(turned.shifted(m_origin.x + int64_t(last.columns - 1) * last.columnPitch,
                                     m_origin.y + int64_t(last.rows - 1) * last.rowPitch));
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
    // Indexed by the enum's value, which starts at 1, so slot 0 is only a filler. A new status
    // needs its word at the same position.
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
        // The name is copied into the arena because the caller's view may not live as long as the
        // terminal.
        terminal = new (arena.allocate(sizeof(instPin))) instPin(*this, arena.copy(pinName));
        std::unique_ptr<nameTable<instPin>>& pins = extras().pins;
        if (!pins)
            pins = std::make_unique<nameTable<instPin>>();
        pins->add(terminal);
    }
    to->connect(*terminal);
    return terminal;
}

instPin* inst::dbFindInstPinByName(std::string_view pinName) const
{
    return m_extras && m_extras->pins ? m_extras->pins->find(pinName) : nullptr;
}

void inst::dbDeleteInstPin(instPin* terminal)
{
    // The terminal must be one of this instance's, as the extras and the table are used unchecked.
    // Its memory stays in the arena.
    net::disconnect(*terminal);
    m_extras->pins->remove(terminal);
}

liveRange<instPin> inst::instPins() const
{
    return m_extras && m_extras->pins ? m_extras->pins->all() : liveRange<instPin>();
}

} // namespace cdb
