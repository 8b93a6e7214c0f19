/*
 * Finds which boxes of a fixed list meet a given one. The constructor packs them into a tree with
 * their positions, and a query tests each candidate from the tree against the stored box.
 */
#include "libcdb/boxIndex.h"

#include "libcdb/rtree.h"

#include <boost/iterator/function_output_iterator.hpp>

namespace cdb {

struct boxIndex::Tree {
    RTree entries;
};

boxIndex::boxIndex(std::vector<Rect> boxes) : m_boxes(std::move(boxes))
{
    std::vector<TreeEntry> entries;
    entries.reserve(size());
    for (size_t position = 0; position < size(); ++position) {
        // A null box keeps its position but stays out of the tree, so no query finds it.
        if (!m_boxes[position].isNull())
            entries.emplace_back(treeBox(m_boxes[position]), position);
    }
    m_tree = std::make_unique<Tree>(Tree{RTree(entries)});
}

boxIndex::~boxIndex() = default;

std::vector<size_t> boxIndex::meeting(const Rect& box) const
{
    std::vector<size_t> found;
    const auto keep = [&](const TreeEntry& candidate) {
        if (m_boxes[candidate.second].meets(box))
            found.push_back(candidate.second);
    };
    if (!box.isNull())
        m_tree->entries.query(bg::index::intersects(treeBox(box)),
                              boost::make_function_output_iterator(keep));
    return found;
}

} // namespace cdb
