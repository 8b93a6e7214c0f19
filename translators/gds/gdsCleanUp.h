// The removal of needless vertices from what is read. Both functions take linear time.
#pragma once

#include "libcdb/geometry.h"

#include <functional>

namespace io::gds {

/// Told of each vertex that goes, and of how many there were.
using VertexReport = std::function<void(cdb::Point vertex, size_t count)>;

/// Removes repeated and colinear points and spikes from an outline, until none or only two points are left.
/// It then runs counter-clockwise from its leftmost point, the lowest of those.
void compressPoly(std::vector<cdb::Point>& points, const VertexReport& report);

/// Removes the points within the straight runs of a centre line, and a repeat of either end. A point at which
/// the line turns back stays.
void compressPath(std::vector<cdb::Point>& points, const VertexReport& report);

} // namespace io::gds
