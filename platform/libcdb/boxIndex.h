#pragma once

#include "libcdb/geometry.h"

#include <memory>

namespace cdb {

/// A fixed list of boxes, packed into a tree for queries. Several threads may query it at once.
class boxIndex {
public:
    explicit boxIndex(std::vector<Rect> boxes);
    ~boxIndex();
    boxIndex(const boxIndex&) = delete;
    boxIndex& operator=(const boxIndex&) = delete;

    size_t size() const { return m_boxes.size(); }
    const Rect& operator[](size_t position) const { return m_boxes[position]; }

    /// The positions of the boxes that meet or touch `box`, in no particular order.
    std::vector<size_t> meeting(const Rect& box) const;

private:
    struct Tree;

    std::vector<Rect> m_boxes;
    std::unique_ptr<Tree> m_tree;
};

} // namespace cdb
