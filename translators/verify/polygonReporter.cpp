/*
 * Creates polygons from reported outlines and keeps their holes until `cutHoles`. A hole goes to
 * the polygon created last, so it must be reported after its outline, and `cutHoles` must follow
 * the last report.
 */
#include "translators/verify/polygonReporter.h"

#include "libcpp/cpp_exception.h"

polygonHole::polygonHole(cdb::PointSpan outline, cdb::polygon* owner)
    : m_points(outline.begin(), outline.end()), m_owner(owner)
{
    auto start = m_points.begin();
    for (auto point = start; point != m_points.end(); ++point) {
        // Neither coordinate may grow, so a point further left but higher does not become the
        // start.
        if (point->x <= start->x && point->y <= start->y)
            start = point;
    }
    std::rotate(m_points.begin(), start, m_points.end());
}

void PolygonReporter::report(cdb::PointSpan outline, bool isHole)
{
    if (isHole) {
        m_holes.emplace_back(outline, m_last);
        return;
    }
    m_points.assign(outline.begin(), outline.end());
    cdb::compressPoints(m_points, true);
    m_last = m_view->dbCreatePolygon(m_points, m_layer);
    if (!m_last)
        cppThrow(cppFormat("Can't create a polygon on layer %d\n", m_layer));
}

void PolygonReporter::cutHoles()
{
    for (auto hole = m_holes.begin(); hole != m_holes.end();) {
        cdb::polygon* owner = hole->owner();
        cppCheckPointer(owner, "the polygon of a hole");
        std::vector<cdb::PointSpan> outlines;
        // A run of holes with the same owner is cut in one call.
        for (; hole != m_holes.end() && hole->owner() == owner; ++hole)
            outlines.push_back(hole->points());
        m_view->dbCreateHole(outlines, *owner);
    }
    m_holes.clear();
    m_last = nullptr;
}
