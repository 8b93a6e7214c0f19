// Points, boxes and placements, in database units.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>
#include <vector>

/// The nearest integer, halves away from zero. It saturates, and gives 0 for NaN.
constexpr int dbRound(double value)
{
    if (value > INT_MIN && value < INT_MAX) {
        const int whole = static_cast<int>(value);
        return whole + (value - whole >= 0.5) - (value - whole <= -0.5);
    }
    return value > 0 ? INT_MAX : value < 0 ? INT_MIN : 0;
}

/// Truncates toward zero, but first absorbs the floating-point error of a product that is meant to be whole:
/// 1.005 x 1000 gives 1005, and 10.7 gives 10. It saturates, and gives 0 for NaN.
constexpr int dbTruncate(double value)
{
    value *= 1 + 1e-13;
    return value > INT_MIN && value < INT_MAX ? static_cast<int>(value) : dbRound(value);
}

/// `value` limited to the range of a coordinate.
constexpr int dbClamp(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

/// Whether `value` is within the range of a coordinate; false for NaN.
constexpr bool dbFits(double value)
{
    return value >= INT_MIN && value <= INT_MAX;
}

/// Codes 0 to 3 rotate counter-clockwise; 4 to 7 first mirror about the X axis and then rotate likewise.
enum orient_t : uint8_t { R0, R90, R180, R270, MX, MXR90, MY, MYR90 };

constexpr int quarterTurns(orient_t orient)
{
    return orient & 3;
}
constexpr int orientToDegrees(orient_t orient)
{
    return 90 * quarterTurns(orient);
}
constexpr bool isMirrored(orient_t orient)
{
    return orient >= MX;
}

/// Mirroring about the X axis, if asked for, followed by any number of quarter turns.
constexpr orient_t makeOrient(int turns, bool mirrored)
{
    return orient_t((turns & 3) + (mirrored ? MX : R0));
}

namespace cdb {

struct Point {
    constexpr Point() = default;
    constexpr Point(int x, int y) : x(x), y(y) {}
    /// Rounds.
    constexpr Point(double x, double y) : x(dbRound(x)), y(dbRound(y)) {}

    /// This point shifted; it stops at the end of the coordinate range.
    [[nodiscard]] constexpr Point shifted(int64_t dx, int64_t dy) const
    {
        return {dbClamp(x + dx), dbClamp(y + dy)};
    }

    /// Orders by x, then by y.
    friend constexpr auto operator<=>(const Point&, const Point&) = default;

    int x = 0;
    int y = 0;
};

using PointSpan = std::span<const Point>;

/// Holds products of coordinate differences, which need up to 66 bits.
__extension__ using WideInt = __int128;

/// The cross product of the edges a-b and b-c: positive for a left turn, 0 when the points are on one line.
constexpr WideInt crossProduct(Point a, Point b, Point c)
{
    return WideInt(int64_t(b.x) - a.x) * (int64_t(c.y) - b.y) -
           WideInt(int64_t(b.y) - a.y) * (int64_t(c.x) - b.x);
}

/// The dot product of the edges a-b and b-c: negative for a turn of more than 90 degrees.
constexpr WideInt dotProduct(Point a, Point b, Point c)
{
    return WideInt(int64_t(b.x) - a.x) * (int64_t(c.x) - b.x) +
           WideInt(int64_t(b.y) - a.y) * (int64_t(c.y) - b.y);
}

/// Twice the area of an outline: positive when it runs counter-clockwise.
WideInt doubleArea(PointSpan outline);

/// A box that includes its edges. The null box holds nothing, unlike one of zero size, which holds a point.
struct Rect {
    /// The null box.
    constexpr Rect() = default;
    /// The box between two opposite corners, given in any order.
    constexpr Rect(int x1, int y1, int x2, int y2)
        : left(std::min(x1, x2)), bottom(std::min(y1, y2)), right(std::max(x1, x2)), top(std::max(y1, y2))
    {}
    constexpr Rect(Point a, Point b) : Rect(a.x, a.y, b.x, b.y) {}

    static constexpr Rect around(PointSpan points)
    {
        Rect box;
        for (const Point point : points)
            box += point;
        return box;
    }

    constexpr bool isNull() const { return left > right; }
    constexpr int64_t width() const { return isNull() ? 0 : int64_t(right) - left; }
    constexpr int64_t height() const { return isNull() ? 0 : int64_t(top) - bottom; }
    constexpr Point lowerLeft() const { return {left, bottom}; }
    constexpr Point upperRight() const { return {right, top}; }
    constexpr Point centre() const
    {
        return {int((int64_t(left) + right) / 2), int((int64_t(bottom) + top) / 2)};
    }

    /// The corners, counter-clockwise from the lower left.
    std::vector<Point> corners() const
    {
        return {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
    }

    /// Whether the boxes share a point; touching counts.
    constexpr bool meets(const Rect& other) const
    {
        return std::max(left, other.left) <= std::min(right, other.right) &&
               std::max(bottom, other.bottom) <= std::min(top, other.top);
    }

    /// Grows to cover `other`.
    constexpr void unionWith(const Rect& other)
    {
        left = std::min(left, other.left);
        bottom = std::min(bottom, other.bottom);
        right = std::max(right, other.right);
        top = std::max(top, other.top);
    }

    /// Grows to cover `point`.
    constexpr Rect& operator+=(Point point)
    {
        left = std::min(left, point.x);
        bottom = std::min(bottom, point.y);
        right = std::max(right, point.x);
        top = std::max(top, point.y);
        return *this;
    }

    /// Moves the box; a null box stays null.
    constexpr void offset(int64_t dx, int64_t dy)
    {
        if (!isNull())
            *this = {lowerLeft().shifted(dx, dy), upperRight().shifted(dx, dy)};
    }

    /// A copy grown by `dx` on the left and right and by `dy` at the bottom and top.
    [[nodiscard]] constexpr Rect bias(int64_t dx, int64_t dy) const
    {
        return isNull() ? Rect() : Rect(lowerLeft().shifted(-dx, -dy), upperRight().shifted(dx, dy));
    }
    [[nodiscard]] constexpr Rect bias(int64_t amount) const { return bias(amount, amount); }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;

    int left = INT_MAX;
    int bottom = INT_MAX;
    int right = INT_MIN;
    int top = INT_MIN;
};

/// A placement: orient, then magnify, then shift. A composed shift is kept unrounded, so that a point is
/// rounded once however deep the hierarchy. Results stop at the ends of the coordinate range.
class transform {
public:
    transform() = default;
    transform(orient_t orient, Point origin, double magnification = 1.0)
        : m_orient(orient), m_dx(origin.x), m_dy(origin.y), m_magnification(magnification)
    {}

    orient_t orient() const { return m_orient; }
    double magnification() const { return m_magnification; }

    /// Makes this map a point first as `inner` does and then as it did before.
    transform& operator*=(const transform& inner);
    friend transform operator*(transform outer, const transform& inner) { return outer *= inner; }

    /// This placement followed by a shift.
    [[nodiscard]] transform shifted(double dx, double dy) const;

    [[nodiscard]] Point transformPoint(Point point) const
    {
        const auto [x, y] = map(point.x, point.y);
        return {x, y};
    }
    /// A null box stays null.
    [[nodiscard]] Rect transformRect(const Rect& box) const
    {
        return box.isNull() ? box : Rect(transformPoint(box.lowerLeft()), transformPoint(box.upperRight()));
    }
    /// Whether `point` lands within the coordinate range.
    bool keepsInRange(Point point) const
    {
        const auto [x, y] = map(point.x, point.y);
        return dbFits(x) && dbFits(y);
    }
    /// Works in place. A mirroring placement turns the winding round.
    void transformPointList(std::span<Point> points) const;

private:
    std::pair<double, double> map(double x, double y) const
    {
        if (isMirrored(m_orient))
            y = -y;
        if (m_orient & R90) {
            std::swap(x, y);
            x = -x;
        }
        const double factor = m_orient & R180 ? -m_magnification : m_magnification;
        return {x * factor + m_dx, y * factor + m_dy};
    }

    orient_t m_orient = R0;
    double m_dx = 0;
    double m_dy = 0;
    double m_magnification = 1.0;
};

/// Removes the points that add nothing, in linear time: repeats, points within a straight run and, from a
/// `closed` outline, spikes. Order and winding are kept.
void compressPoints(std::vector<Point>& points, bool closed);

} // namespace cdb
