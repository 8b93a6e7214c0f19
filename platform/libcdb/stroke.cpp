#include "libcdb/stroke.h"

#include <cmath>
#include <numbers>

namespace cdb {
namespace {

/// The direction and length of a piece of the centre line.
struct Heading {
    Heading() = default;
    Heading(Point from, Point to)
        : length(std::hypot(double(to.x) - from.x, double(to.y) - from.y)),
          x((double(to.x) - from.x) / length), y((double(to.y) - from.y) / length)
    {}

    /// The point that lies `ahead` of `base` and `aside` to its right. The offset is rounded, not the sum, so
    /// that a wire has the same shape wherever it lies.
    Point from(Point base, double ahead, double aside) const
    {
        return base.shifted(dbRound(x * ahead + y * aside), dbRound(y * ahead - x * aside));
    }

    double length = 0;
    double x = 1;
    double y = 0;
};

/// Where the points of an outline go: into a list, or only into their box.
struct PointList {
    std::vector<Point>& points;
    void operator()(Point point) { points.push_back(point); }
};
struct BoxOfPoints {
    Rect& box;
    void operator()(Point point) { box += point; }
};

/// A centre line read from its last point, for the edge on its other side.
struct Reversed {
    PointSpan line;
    size_t size() const { return line.size(); }
    Point operator[](size_t i) const { return line[line.size() - 1 - i]; }
    Point back() const { return line.front(); }
};

/// Adds the right-hand edge's way round the corner at `at`.
template <class Out>
void addCorner(Out& emit, Point before, Point at, Point after, double half)
{
    const Heading in(before, at);
    const Heading out(at, after);
    const bool isOuter = crossProduct(before, at, after) >= 0;
    if (isOuter && dotProduct(before, at, after) < 0) {
        emit(in.from(at, half, half));
        emit(out.from(at, -half, half));
        return;
    }
    // How far beyond the corner the two edges meet; on the inner side they meet before it.
    const double mitre = half * (in.x * out.y - in.y * out.x) / (1 + in.x * out.x + in.y * out.y);
    if (isOuter || std::abs(mitre) <= std::min(in.length, out.length)) {
        emit(in.from(at, mitre, half));
    } else {
        emit(in.from(at, 0, half));
        emit(at);
        emit(out.from(at, 0, half));
    }
}

/// Adds the right-hand edge of `line`: the corners, and the far end of the wire.
template <class Out, class Line>
void addSide(Out& emit, const Line& line, Heading last, double half, double reach, bool isRound)
{
    for (size_t i = 1; i + 1 < line.size(); ++i)
        addCorner(emit, line[i - 1], line[i], line[i + 1], half);

    if (!isRound) {
        emit(last.from(line.back(), reach, half));
        emit(last.from(line.back(), reach, -half));
        return;
    }
    // The half circle lies within the polygon and touches it at the sides and at the tip.
    const double step = std::numbers::pi / Stroke::capPoints;
    const double radius = half / std::cos(step / 2);
    for (int i = 0; i < Stroke::capPoints; ++i) {
        const double angle = (i + 0.5) * step;
        emit(last.from(line.back(), radius * std::sin(angle), radius * std::cos(angle)));
    }
}

/// Whether `compressPoints` would leave an open line as it is.
bool isCompressed(PointSpan line)
{
    for (size_t i = 1; i < line.size(); ++i) {
        if (line[i] == line[i - 1] || (i >= 2 && crossProduct(line[i - 2], line[i - 1], line[i]) == 0 &&
                                       dotProduct(line[i - 2], line[i - 1], line[i]) > 0))
            return false;
    }
    return true;
}

/// Whether each piece of the line runs along an axis, is not empty, and is at right angles to the next.
bool turnsByRightAngles(PointSpan line)
{
    if (line.size() < 2)
        return false;
    bool wasAlongX = false;
    for (size_t i = 1; i < line.size(); ++i) {
        const bool isAlongX = line[i].y == line[i - 1].y;
        if (isAlongX == (line[i].x == line[i - 1].x) || (i > 1 && isAlongX == wasAlongX))
            return false;
        wasAlongX = isAlongX;
    }
    return true;
}

} // namespace

bool Stroke::hasExplicitEnds() const
{
    const auto isImplied = [this](int extension) { return extension == 0 || extension == width / 2; };
    if (style == PathStyle::HalfWidth)
        return !isImplied(beginExt) || !isImplied(endExt);
    return style == PathStyle::Explicit || style == PathStyle::Diagonal;
}

std::pair<int, int> Stroke::reach() const
{
    if (hasExplicitEnds())
        return {beginExt, endExt};
    const int implied = style == PathStyle::Round || style == PathStyle::HalfWidth ? width / 2 : 0;
    return {implied, implied};
}

template <class Out>
void Stroke::trace(PointSpan line, Out& emit) const
{
    if (line.empty())
        return;
    // A single point counts as a wire that runs to the right.
    const bool isDot = line.size() == 1;
    const Heading last = isDot ? Heading() : Heading(line[line.size() - 2], line.back());
    const Heading first = isDot ? Heading({1, 0}, {0, 0}) : Heading(line[1], line[0]);
    const auto [beginReach, endReach] = reach();
    const double half = std::abs(width / 2.0);

    addSide(emit, line, last, half, endReach, style == PathStyle::Round);
    addSide(emit, Reversed{line}, first, half, beginReach, style == PathStyle::Round);
}

std::vector<Point> Stroke::outline(PointSpan centreLine) const
{
    std::vector<Point> line(centreLine.begin(), centreLine.end());
    compressPoints(line, false);
    std::vector<Point> points;
    points.reserve(2 * line.size() + 2);
    PointList emit{points};
    trace(line, emit);
    return points;
}

Rect Stroke::bBox(PointSpan centreLine) const
{
    if (style != PathStyle::Round && turnsByRightAngles(centreLine))
        return rightAngledBox(centreLine);

    // The outline's box, without the outline.
    Rect box;
    BoxOfPoints emit{box};
    if (isCompressed(centreLine)) {
        trace(centreLine, emit);
    } else {
        std::vector<Point> line(centreLine.begin(), centreLine.end());
        compressPoints(line, false);
        trace(line, emit);
    }
    return box;
}

Rect Stroke::rightAngledBox(PointSpan line) const
{
    const auto [beginReach, endReach] = reach();
    const int64_t half = (std::abs(int64_t(width)) + 1) / 2;
    // An end reaches ahead by its extension and half the width to either side.
    const auto end = [half](Point at, Point before, int64_t reach) {
        const int64_t dx = (at.x > before.x) - (at.x < before.x);
        const int64_t dy = (at.y > before.y) - (at.y < before.y);
        const Point tip = at.shifted(dx * reach, dy * reach);
        return dx != 0 ? Rect(tip, tip).bias(0, half) : Rect(tip, tip).bias(half, 0);
    };
    Rect box = end(line.front(), line[1], beginReach);
    box.unionWith(end(line.back(), line[line.size() - 2], endReach));
    // The outer and the inner points of a corner lie half the width from it along both axes.
    for (size_t i = 1; i + 1 < line.size(); ++i)
        box.unionWith(Rect(line[i], line[i]).bias(half));
    return box;
}

} // namespace cdb
