#include "libcdb/geometry.h"

#include <tuple>

namespace cdb {

WideInt doubleArea(PointSpan outline)
{
    WideInt sum = 0;
    for (size_t i = 2; i < outline.size(); ++i)
        sum += crossProduct(outline[0], outline[i - 1], outline[i]);
    return sum;
}

transform& transform::operator*=(const transform& inner)
{
    std::tie(m_dx, m_dy) = map(inner.m_dx, inner.m_dy);
    // Seen through a mirror, the inner rotation runs the other way.
    const int innerTurns =
        isMirrored(m_orient) ? -quarterTurns(inner.m_orient) : quarterTurns(inner.m_orient);
    m_orient =
        makeOrient(quarterTurns(m_orient) + innerTurns, isMirrored(m_orient) != isMirrored(inner.m_orient));
    m_magnification *= inner.m_magnification;
    return *this;
}

transform transform::shifted(double dx, double dy) const
{
    transform result = *this;
    result.m_dx += dx;
    result.m_dy += dy;
    return result;
}

void transform::transformPointList(std::span<Point> points) const
{
    for (Point& point : points)
        point = transformPoint(point);
}

void compressPoints(std::vector<Point>& points, bool closed)
{
    const auto addsNothing = [closed](Point before, Point point, Point after) {
        return crossProduct(before, point, after) == 0 && (closed || dotProduct(before, point, after) > 0);
    };

    size_t end = 0;
    for (const Point point : points) {
        while (end >= 2 && addsNothing(points[end - 2], points[end - 1], point))
            --end;
        if (end == 0 || points[end - 1] != point)
            points[end++] = point;
    }

    // The seam of a closed outline, where its last points meet its first ones.
    size_t begin = 0;
    while (closed && end - begin >= 3) {
        if (addsNothing(points[end - 2], points[end - 1], points[begin]))
            --end;
        else if (addsNothing(points[end - 1], points[begin], points[begin + 1]))
            ++begin;
        else
            break;
    }
    points.resize(end);
    points.erase(points.begin(), points.begin() + static_cast<ptrdiff_t>(begin));
}

} // namespace cdb
