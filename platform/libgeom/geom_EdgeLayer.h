#pragma once

#include "libcdb/geometry.h"

/// A set of polygons, the input of an operation. They may have any angles, either winding, and keyholes. A
/// polygon covers every point that its outline winds round, in either direction.
class geom_EdgeLayer {
public:
    /// Begins a polygon; `AddPoint` gives its vertices in order.
    void StartPoly() { m_starts.push_back(m_points.size()); }
    void AddPoint(int x, int y) { m_points.emplace_back(x, y); }

    void AddPolygon(cdb::PointSpan outline)
    {
        StartPoly();
        m_points.insert(m_points.end(), outline.begin(), outline.end());
    }

    size_t size() const { return m_starts.size(); }

    cdb::PointSpan operator[](size_t index) const
    {
        const size_t end = index + 1 < size() ? m_starts[index + 1] : m_points.size();
        return cdb::PointSpan(m_points).subspan(m_starts[index], end - m_starts[index]);
    }

    size_t numPoints() const { return m_points.size(); }
    bool empty() const { return m_starts.empty(); }

    /// Set on the results of operations. The outlines are then not polygons each by itself: those that run
    /// counter-clockwise add area and those that run clockwise take it away.
    bool isOriented = false;

private:
    std::vector<cdb::Point> m_points;
    std::vector<size_t> m_starts;
};
