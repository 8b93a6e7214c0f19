#pragma once

#include "libcdb/geometry.h"

namespace cdb {

/// How a wire ends. The first four values are GDSII's path types; a database may hold others, which end
/// flush.
enum class PathStyle : uint16_t { Flush = 0, Round = 1, HalfWidth = 2, Explicit = 4, Diagonal = 8 };

/// How a centre line is widened into an area.
struct Stroke {
    /// The number of points on each round end of an outline.
    static constexpr int capPoints = 16;

    int width = 0;
    PathStyle style = PathStyle::Flush;
    /// The extensions as they were given; see `reach` for what they come to.
    int beginExt = 0;
    int endExt = 0;

    /// Whether the ends are the given extensions, rather than what the style implies. A `HalfWidth` stroke's
    /// are when one of them is neither 0 nor half the width.
    bool hasExplicitEnds() const;

    /// How far the area goes beyond the first and the last point. Half an odd width is rounded down.
    std::pair<int, int> reach() const;

    /// The area around `centreLine`. Corners are mitred, and cut off square where they turn by more than 90
    /// degrees; the edges of an odd width lie half a unit further out. The outline runs counter-clockwise and
    /// overlaps itself where the wire does.
    std::vector<Point> outline(PointSpan centreLine) const;

    /// The box of `outline`; for a wire that runs along the axes and turns by right angles it is worked out
    /// from the points alone.
    Rect bBox(PointSpan centreLine) const;

    friend bool operator==(const Stroke&, const Stroke&) = default;

private:
    /// `bBox` of a centre line that runs along the axes, of at least two points, and turns by right angles.
    Rect rightAngledBox(PointSpan line) const;
    /// Hands the points of the outline around `line`, which has no needless points, to `emit`.
    template <class Out>
    void trace(PointSpan line, Out& emit) const;
};

} // namespace cdb
