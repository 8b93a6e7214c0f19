/*
 * Turns layers of polygons into contours whose direction carries meaning, and holds the small
 * geometric tests that go with them. Operands sorts each outline as it arrives: one that already
 * runs the right way is borrowed, others are turned round or split into loops and kept as copies.
 * contours() then joins both kinds into one list of views.
 */
#include "libgeom/contours.h"

#include "libgeom/kernel.h"

namespace geom {
namespace {

/// Whether a quick test can tell that the outline neither crosses nor touches itself.
bool isPlainlySimple(PointSpan outline)
{
    // The test compares pairs of edges, so its cost grows with the square of the count. Beyond the
    // limit, false means only that nothing is known.
    constexpr size_t mostPoints = 64;
    const size_t count = outline.size();
    if (count > mostPoints)
        return false;
    for (size_t i = 0; i + 2 < count; ++i) {
        // Neighbouring edges share a vertex and are left out. The last edge is a neighbour of the
        // first, hence the shorter range for i = 0.
        for (size_t j = i + 2; j < (i == 0 ? count - 1 : count); ++j) {
            if (edgesMeet(outline[i], outline[i + 1], outline[j], outline[j + 1 < count ? j + 1 : 0]))
                return false;
        }
    }
    return true;
}

/// The area that a contour winds round counter-clockwise.
geom_EdgeLayer filled(PointSpan points)
{
    geom_PolygonReporter area;
    combineAtOnce({{points}}, Operation::Or, Precision::Grid, area);
    return std::move(area.getBaseLayer());
}

} // namespace

Operands::Operands(const geom_EdgeLayer& first, const geom_EdgeLayer* second)
{
    for (size_t i = 0; i < first.size(); ++i)
        addPolygon(first, i, false);
    for (size_t i = 0; second && i < second->size(); ++i)
        addPolygon(*second, i, true);
}

void Operands::addPolygon(const geom_EdgeLayer& layer, size_t index, bool isSecond)
{
    const PointSpan outline = layer[index];
    if (outline.size() < 3)
        return;
    const cdb::WideInt area = cdb::doubleArea(outline);
    const bool isSimple = layer.isOriented || isPlainlySimple(outline);
    // An oriented layer keeps its clockwise outlines, because they are its holes.
    if (layer.isOriented || (isSimple && area > 0)) {
        m_borrowed.push_back({outline, isSecond});
        return;
    }

    const std::vector<Point> reversed(outline.rbegin(), outline.rend());
    const PointSpan forwards = area > 0 ? outline : reversed;
    // These are the areas wound against the main direction. A simple clockwise square has none, so
    // its reversed copy is all that is added; a figure of eight has one lobe here and the other in
    // filled(forwards).
    const geom_EdgeLayer loops = isSimple ? geom_EdgeLayer() : filled(area > 0 ? reversed : outline);
    if (loops.empty() && area != 0) {
        addCopy(forwards, isSecond);
        return;
    }
    // Loops that run the other way would cancel the area of other polygons, where they should add to it.
    for (const geom_EdgeLayer& part : {filled(forwards), loops}) {
        for (size_t i = 0; i < part.size(); ++i)
            addCopy(part[i], isSecond);
    }
}

Contours Operands::contours() const
{
    // Views of the copies are made only now, since adding another copy can move the points they
    // refer to.
    Contours all = m_borrowed;
    for (const bool isSecond : {false, true}) {
        for (size_t i = 0; i < m_copies[isSecond].size(); ++i)
            all.push_back({m_copies[isSecond][i], isSecond});
    }
    return all;
}

bool hasSlantedEdge(PointSpan outline)
{
    bool found = false;
    forEachEdge(outline, [&](Point from, Point to) { found |= isSlanted(from, to); });
    return found;
}

bool edgesMeet(Point a, Point b, Point c, Point d)
{
    const auto straddles = [](Point from, Point to, Point p, Point q) {
        const cdb::WideInt one = cdb::crossProduct(from, to, p);
        const cdb::WideInt other = cdb::crossProduct(from, to, q);
        return !(one > 0 && other > 0) && !(one < 0 && other < 0);
    };
    // The boxes decide for edges on one line, where every cross product is 0: 0-1 and 2-3 on the x
    // axis pass both straddle tests, but their boxes are apart.
    return Rect(a, b).meets({c, d}) && straddles(a, b, c, d) && straddles(c, d, a, b);
}

void report(const Contours& polygon, geom_PartitionReporter& reporter)
{
    for (const Contour& contour : polygon)
        reporter.report(contour.points, &contour != &polygon.front());
}

std::vector<Rect> boxesOf(const Contours& contours)
{
    std::vector<Rect> boxes;
    boxes.reserve(contours.size());
    for (const Contour& contour : contours)
        boxes.push_back(Rect::around(contour.points));
    return boxes;
}

} // namespace geom
