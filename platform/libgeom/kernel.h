// The scans that Boost.Polygon does for the engine. Each takes its contours in one pass.
#pragma once

#include "libgeom/contours.h"

namespace geom {

/// The grid on which slanted edges are crossed. A `Fine` one is as fine as the extent of the contours allows;
/// its results are rounded afterwards.
enum class Precision { Grid, Fine };

inline constexpr Rect everywhere(INT_MIN, INT_MIN, INT_MAX, INT_MAX);

/// The result of an operation within `tile` and outside of `windows`, which must not overlap each other and
/// must cover every slanted edge. This is ten times as fast as a scan that takes any angle.
void combineManhattan(const Contours& contours, Operation operation, const Rect& tile,
                      std::span<const Rect> windows, geom_PartitionReporter& reporter);

/// The result of an operation on contours with any angles.
void combineAtOnce(const Contours& contours, Operation operation, Precision precision,
                   geom_PartitionReporter& reporter);

/// The area of the contours as trapezoids of four vertices.
void cutIntoTrapezoids(const Contours& contours, geom_PartitionReporter& reporter);

} // namespace geom
