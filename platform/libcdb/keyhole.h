#pragma once

#include "libcdb/geometry.h"

namespace cdb {

/// One counter-clockwise outline for the area within `outline` and outside of `holes`, which may run either
/// way. Each hole hangs on a cut of no width. No point is rounded, so the area is exact, and an outline whose
/// edges lie along the axes or at 45 degrees gets horizontal cuts only.
std::vector<Point> keyholeOutline(PointSpan outline, std::span<const PointSpan> holes);

} // namespace cdb
