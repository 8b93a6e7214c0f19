// The engine's inner form of polygons. A contour is an outline whose direction counts: an operand covers the
// points that its contours together wind round counter-clockwise.
#pragma once

#include "libgeom/geom_Reporter.h"

namespace geom {

using cdb::Point;
using cdb::PointSpan;
using cdb::Rect;

enum class Operation { Or, And, Xor, Not };

/// A contour of the first or of the second operand. The points belong to someone else.
struct Contour {
    PointSpan points;
    bool isSecond = false;
};
using Contours = std::vector<Contour>;

/// Holds the contours of both operands of an operation.
class Operands {
public:
    Operands() = default;
    /// The layers must outlive this object.
    explicit Operands(const geom_EdgeLayer& first, const geom_EdgeLayer* second = nullptr);

    /// Adds the contours that cover the area of one outline of a layer, which must outlive this object.
    void addPolygon(const geom_EdgeLayer& layer, size_t index, bool isSecond);
    /// Adds a copy of a contour.
    void addCopy(PointSpan points, bool isSecond) { m_copies[isSecond].AddPolygon(points); }

    /// Valid until the next one is added.
    Contours contours() const;

private:
    Contours m_borrowed;
    geom_EdgeLayer m_copies[2];
};

/// Calls `visit` with the ends of each edge of a closed outline.
template <class Visit>
void forEachEdge(PointSpan outline, Visit visit)
{
    for (size_t i = 0; i < outline.size(); ++i)
        visit(outline[i], outline[i + 1 < outline.size() ? i + 1 : 0]);
}

constexpr bool isSlanted(Point from, Point to)
{
    return from.x != to.x && from.y != to.y;
}
bool hasSlantedEdge(PointSpan outline);

/// Whether the edges a-b and c-d share a point.
bool edgesMeet(Point a, Point b, Point c, Point d);

/// The point of `box` that is nearest to `point`. Done to every point of a contour, this leaves the winding
/// within the box as it was, unless a slanted edge crosses the box's border.
constexpr Point clamped(Point point, const Rect& box)
{
    return {std::clamp(point.x, box.left, box.right), std::clamp(point.y, box.bottom, box.top)};
}

/// The box around each contour.
std::vector<Rect> boxesOf(const Contours& contours);

/// Calls `visit` with the contours of each polygon of a result: its outline and then its holes.
template <class Visit>
void forEachPolygon(const geom_EdgeLayer& result, Visit visit)
{
    Contours polygon;
    for (size_t next = 0; next < result.size(); polygon.clear()) {
        do
            polygon.push_back({result[next++]});
        while (next < result.size() && cdb::doubleArea(result[next]) < 0);
        visit(polygon);
    }
}

/// Reports the outline and the holes of one polygon.
void report(const Contours& polygon, geom_PartitionReporter& reporter);

} // namespace geom
