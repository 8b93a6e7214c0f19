#include "libcdb/lpp.h"

#include "libcdb/inst.h"
#include "libcdb/layer.h"
#include "libcdb/rtree.h"

#include <atomic>
#include <cmath>

namespace cdb {
namespace {

std::atomic<uint64_t> masterChanges = 0;

} // namespace

struct lpp::Tree {
    RTree entries;
    /// How many of the layer's objects it has seen.
    size_t known = 0;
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
    if (!m_tree || hasMoved || m_objects.size() > 2 * m_tree->known)
        m_tree = std::make_unique<Tree>();

    std::vector<TreeEntry> added;
    added.reserve(m_objects.size() - m_tree->known);
    for (size_t position = m_tree->known; position < m_objects.size(); ++position) {
        const dbObj* object = m_objects[position];
        if (const Rect box = object->isDeleted() ? Rect() : object->bBox(); !box.isNull())
            added.emplace_back(treeBox(box), position);
    }
    if (m_tree->known == 0)
        m_tree->entries = RTree(added);
    else
        m_tree->entries.insert(added);
    m_tree->known = m_objects.size();
}

std::vector<dbObj*> lpp::dbGetOverlaps(const Rect& box)
{
    if (box.isNull())
        return {};
    updateTree();
    std::vector<TreeEntry> candidates;
    m_tree->entries.query(bg::index::intersects(treeBox(box)), std::back_inserter(candidates));
    std::ranges::sort(candidates, {}, &TreeEntry::second);

    std::vector<dbObj*> found;
    for (const TreeEntry& candidate : candidates) {
        dbObj* object = m_objects[candidate.second];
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
        m_tree.reset();
        updateTree();
    }
}

} // namespace cdb
