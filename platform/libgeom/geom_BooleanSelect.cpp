/*
 * Selects whole polygons of one layer by what they share with another. The first layer is merged
 * and walked polygon by polygon; a Neighbourhood, built once for the second layer, finds the
 * contours close to each and tests them for meeting edges, shared area or both. What passes is
 * reported with its holes.
 */
#include "libgeom/geom_Boolean.h"

#include "libcdb/boxIndex.h"
#include "libgeom/kernel.h"

namespace geom {
namespace {

/// Answers what a polygon shares with the area of a layer.
class Neighbourhood {
public:
    explicit Neighbourhood(const geom_EdgeLayer& layer)
        : m_operands(layer), m_contours(m_operands.contours()), m_index(boxesOf(m_contours))
    {}

    bool selects(const Contours& polygon, geom_Selection mode) const
    {
        // The outline alone gives the box, as the holes lie inside it. A contour whose box misses
        // this one winds round nothing within it and can be left out.
        const Rect box = Rect::around(polygon.front().points);
        Contours near;
        for (const size_t position : m_index.meeting(box))
            near.push_back({m_contours[position].points, true});
        if (near.empty())
            return false;
        switch (mode) {
        case geom_Selection::Overlap:
            return shareArea(polygon, near);
        case geom_Selection::Touch:
            // Edges need not meet when one shape lies wholly inside the other, so area is tested
            // as well. Squares spanning 0-2 and 2-4 share only a side: they touch and abut, but do
            // not overlap.
            return outlinesMeet(polygon, near) || shareArea(polygon, near);
        case geom_Selection::Abut:
            return outlinesMeet(polygon, near) && !shareArea(polygon, near);
        }
        return false;
    }

private:
    static bool outlinesMeet(const Contours& polygon, const Contours& others)
    {
        std::vector<std::pair<Point, Point>> edges;
        std::vector<Rect> boxes;
        for (const Contour& contour : polygon) {
            forEachEdge(contour.points, [&](Point from, Point to) {
                edges.emplace_back(from, to);
                boxes.emplace_back(from, to);
            });
        }
        // Positions in the index match those in `edges`, since both lists were filled in step.
        const cdb::boxIndex index(std::move(boxes));
        return std::ranges::any_of(others, [&](const Contour& other) {
            bool meets = false;
            forEachEdge(other.points, [&](Point from, Point to) {
                for (const size_t edge : index.meeting({from, to}))
                    meets = meets || edgesMeet(from, to, edges[edge].first, edges[edge].second);
            });
            return meets;
        });
    }

    static bool shareArea(const Contours& polygon, Contours others)
    {
        others.insert(others.end(), polygon.begin(), polygon.end());
        geom_PolygonReporter shared;
        combineAtOnce(others, Operation::And, Precision::Fine, shared);
        return !shared.getBaseLayer().empty();
    }

    // The order of these members matters: the contours are views that may point into the operands,
    // and the index is built from the contours.
    Operands m_operands;
    Contours m_contours;
    cdb::boxIndex m_index;
};

} // namespace
} // namespace geom

void geom_Boolean::SelectAndMark(const geom_EdgeLayer& a, const geom_EdgeLayer& b,
                                 geom_PartitionReporter& reporter, geom_Selection mode)
{
    geom_PolygonReporter merged;
    Merge(a, merged);
    const geom::Neighbourhood neighbourhood(b);
    geom::forEachPolygon(merged.getBaseLayer(), [&](const geom::Contours& polygon) {
        if (neighbourhood.selects(polygon, mode))
            geom::report(polygon, reporter);
    });
}
