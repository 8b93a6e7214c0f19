/*
 * Works out how much room each kind of object takes on a layer, grows the layer's storage, and
 * answers box and overlap queries over it. The tree is built at the first query and brought up to
 * date by each later one, which reads only the objects added since. Changed boxes are handled by
 * dropping the tree: invalidate does so at once, while a change to a master only raises a shared
 * counter that the next query compares with its own copy.
 */
#include "libcdb/lpp.h"

#include "libcdb/inst.h"
#include "libcdb/layer.h"
#include "libcdb/mpp.h"
#include "libcdb/rtree.h"
#include "libcdb/via.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace cdb {
namespace {

// Shared by the layers of all cell views, and atomic because layers may be worked on from
// different threads.
std::atomic<uint64_t> masterChanges = 0;

} // namespace

// The size is that of the class and the points stored behind it, rounded, plus a pointer when a
// net is kept behind the object. A box stores two points whatever its point count says.
size_t recordBytes(const dbObj& object)
{
    const auto withPoints = [&object](size_t size) {
        const auto& self = static_cast<const shape&>(object);
        const size_t stored = object.m_isBox ? 2 : self.m_numPoints;
        return size + stored * sizeof(Point);
    };
    size_t bytes = 0;
    switch (object.kind()) {
    case ObjKind::Inst:
    case ObjKind::Array:
        return layerObjects::rounded(sizeof(inst));
    case ObjKind::Rectangle:
        bytes = sizeof(rectangle);
        break;
    case ObjKind::Label:
        bytes = sizeof(label);
        break;
    case ObjKind::Polygon:
        bytes = withPoints(sizeof(polygon));
        break;
    case ObjKind::Line:
        bytes = withPoints(sizeof(line));
        break;
    case ObjKind::Path:
    case ObjKind::HSeg:
    case ObjKind::VSeg:
        bytes = withPoints(sizeof(path));
        break;
    case ObjKind::Mpp:
        bytes = withPoints(sizeof(mpp));
        break;
    case ObjKind::ViaInst:
        bytes = sizeof(viaInst);
        break;
    case ObjKind::Ellipse:
        bytes = sizeof(ellipse);
        break;
    case ObjKind::Arc:
        bytes = sizeof(arc);
        break;
    default:
        std::abort(); // nothing else lies on a layer
    }
    return layerObjects::rounded(bytes) + (object.m_netBehind ? sizeof(net*) : 0);
}

void layerObjects::addChunk(size_t atLeast)
{
    // Each chunk is twice the one before until fullBytes is reached. If fullBytes were 8 times
    // firstBytes, the shifts would run 0, 1, 2, 3, 3. A larger request gets a chunk of its own
    // size.
    const size_t doubled = firstBytes
                           << std::min<size_t>(m_chunks.size(), std::countr_zero(fullBytes / firstBytes));
    const size_t size = std::max(atLeast, doubled);
    auto* begin = static_cast<std::byte*>(m_storage.allocate(size));
    m_chunks.push_back({begin, begin, begin + size});
}

struct lpp::Tree {
    RTree entries;
    /// How many of the layer's objects it has seen, and where the others begin.
    size_t known = 0;
    layerObjects::cursor unseen;
    uint64_t masterChangesSeen = masterChanges;
};

lpp::lpp(int layer, cppArena& storage) : m_layer(layer), m_objects(storage) {}

lpp::~lpp() = default;

void lpp::noteMasterChange()
{
    ++masterChanges;
}

void lpp::invalidate()
{
    m_boxIsStale = true;
    m_tree.reset();
}

bool lpp::followsMasters() const
{
    return m_layer == Layer::Instances || m_layer == Layer::ViaInstances;
}

const Rect& lpp::bBox()
{
    // The boxes of instances follow their masters, unseen from here.
    if (m_boxIsStale || followsMasters()) {
        if (m_layer == Layer::Instances) {
            m_box = inst::boxOf(as<inst>());
        } else {
            m_box = {};
            for (const dbObj* object : *this)
                m_box.unionWith(object->bBox());
        }
        m_boxIsStale = false;
    }
    return m_box;
}

void lpp::updateTree()
{
    // Packing is far faster than inserting, so it pays once the layer has doubled.
    const bool hasMoved =
        m_tree && m_layer >= Layer::ViaInstances && m_tree->masterChangesSeen != masterChanges;
    // With 100 objects known, a layer of 200 has the new ones inserted, and one of 201 is packed
    // anew.
    if (!m_tree || hasMoved || m_objects.size() > 2 * m_tree->known) {
        m_tree = std::make_unique<Tree>();
        m_tree->unseen = layerObjects::cursor(&m_objects);
    }

    std::vector<TreeEntry> added;
    added.reserve(m_objects.size() - m_tree->known);
    // The cursor is a reference, so the tree keeps its place for the next update.
    for (layerObjects::cursor& at = m_tree->unseen; !at.atEnd(); at.advance()) {
        const dbObj* object = *at;
        if (const Rect box = object->isDeleted() ? Rect() : object->bBox(); !box.isNull())
            added.emplace_back(treeBox(box), at.key());
    }
    if (m_tree->known == 0)
        m_tree->entries = RTree(added);
    else
        m_tree->entries.insert(added);
    // Deleted and boxless objects count as known too, though they have no entry.
    m_tree->known = m_objects.size();
}

std::vector<dbObj*> lpp::dbGetOverlaps(const Rect& box)
{
    if (box.isNull())
        return {};
    updateTree();
    std::vector<TreeEntry> candidates;
    m_tree->entries.query(bg::index::intersects(treeBox(box)), std::back_inserter(candidates));
    // The tree gives its hits in no useful order; sorting by key restores the order of creation.
    std::ranges::sort(candidates, {}, &TreeEntry::second);

    std::vector<dbObj*> found;
    for (const TreeEntry& candidate : candidates) {
        dbObj* object = m_objects.at(candidate.second);
        // An object deleted after it was entered still has its entry, so it is sifted out here.
        if (!object->isDeleted() && object->bBox().meets(box))
            found.push_back(object);
    }
    return found;
}

void lpp::optimiseTree()
{
    // A box that follows masters is worked out at each request anyway.
    if (!followsMasters())
        bBox();
    if (m_tree) {
        // Without the reset, updateTree would merely insert what is new instead of packing
        // everything.
        m_tree.reset();
        updateTree();
    }
}

} // namespace cdb
