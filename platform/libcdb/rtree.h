// The R-tree behind the database's queries. It is slow to compile, so no header includes this one.
#pragma once

#include "libcdb/geometry.h"

#include <boost/geometry/algorithms/disjoint.hpp>
#include <boost/geometry/algorithms/equals.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/geometry/strategies/strategies.hpp>

namespace cdb {

namespace bg = boost::geometry;

// The tree adds and subtracts coordinates in their own type, which 32-bit integers would not survive. Floats
// are as small; rounding keeps their order, so a query misses nothing and only needs an exact test
// afterwards.
using TreeBox = bg::model::box<bg::model::point<float, 2, bg::cs::cartesian>>;
/// A box and where its object lies: an order of creation, as a layer gives its objects' keys.
using TreeEntry = std::pair<TreeBox, uint64_t>;
using RTree = bg::index::rtree<TreeEntry, bg::index::quadratic<32>>;

inline TreeBox treeBox(const Rect& box)
{
    return {{float(box.left), float(box.bottom)}, {float(box.right), float(box.top)}};
}

} // namespace cdb
