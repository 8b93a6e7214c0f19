#pragma once

#include "libcdb/dbObj.h"
#include "libcdb/layerObjects.h"
#include "libcdb/liveRange.h"

namespace cdb {

/// The objects of a layer in the order of their creation, as a class that the caller knows all of them to
/// have.
template <class T>
using layerRange = liveRange<T, dbObj, layerObjects>;

/// The objects that a cell view has on one layer-purpose pair, and their spatial tree. Iterating it gives
/// them in the order of their creation, as a `liveRange` does.
class lpp {
public:
    /// The objects lie in `storage`, which must outlive the layer.
    lpp(int layer, cppArena& storage);
    ~lpp();
    lpp(const lpp&) = delete;
    lpp& operator=(const lpp&) = delete;

    int layer() const { return m_layer; }
    /// The number of objects.
    size_t size() const { return m_count; }
    /// Whether a label was ever added, so that a search for texts may pass over the others.
    bool hasLabels() const { return m_hasLabels; }

    auto begin() const { return layerRange<dbObj>(m_objects).begin(); }
    std::default_sentinel_t end() const { return {}; }
    /// The objects as a class that the caller knows all of them to have.
    template <class T>
    layerRange<T> as() const
    {
        return layerRange<T>(m_objects);
    }

    /// The box around the objects.
    const Rect& bBox();

    /// The objects whose boxes meet or touch `box`, in the order of their creation. The tree is built at the
    /// first query and follows later changes, so no rebuild is needed for a right answer.
    std::vector<dbObj*> dbGetOverlaps(const Rect& box);

    /// Works the box out afresh and packs the tree; a layer that was never queried is spared its tree, which
    /// would cost as much as reading the layer did. Different layers may do this on different threads.
    void optimiseTree();

    /// Notes that the box of some cell view or via that is placed somewhere has changed, and so those of the
    /// instances that place it.
    static void noteMasterChange();

private:
    friend class cellView;
    struct Tree;

    /// Room for an object of `bytes`, which `add` must be told of before the next.
    void* allocate(size_t bytes) { return m_objects.allocate(bytes); }
    void add(const dbObj* object, const Rect& box)
    {
        m_box.unionWith(box);
        ++m_count;
        m_hasLabels |= object->kind() == ObjKind::Label;
    }

    /// Whether the objects are placements, whose boxes change with their masters'.
    bool followsMasters() const;
    /// Notes that boxes have changed.
    void invalidate();
    void updateTree();

    int m_layer;
    layerObjects m_objects;
    size_t m_count = 0;
    Rect m_box;
    bool m_boxIsStale = false;
    bool m_hasLabels = false;
    std::unique_ptr<Tree> m_tree;
};

} // namespace cdb
