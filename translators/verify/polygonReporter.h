#pragma once

#include "libcdb/cellView.h"
#include "libgeom/geom_Reporter.h"
#include "translators/common/api.h"

/// The outline of a hole that is yet to be cut, and the polygon that it belongs to.
class LAYOUTIO_API polygonHole {
public:
    /// Copies the outline, starting at a lower left corner.
    polygonHole(cdb::PointSpan outline, cdb::polygon* owner);

    cdb::PointSpan points() const { return m_points; }
    size_t size() const { return m_points.size(); }
    cdb::polygon* owner() const { return m_owner; }

private:
    std::vector<cdb::Point> m_points;
    cdb::polygon* m_owner;
};

/// Writes the result of an operation of the geometry engine to a layer.
class LAYOUTIO_API PolygonReporter : public geom_PartitionReporter {
public:
    PolygonReporter(cdb::cellView* view, int layer) : m_view(view), m_layer(layer) {}
    virtual ~PolygonReporter() = default;

    /// Creates a polygon, or records a hole of the last one. Throws when the layer takes no shapes.
    void report(cdb::PointSpan outline, bool isHole) override;

    /// Cuts each recorded hole into its own polygon, and forgets the records and the last polygon.
    void cutHoles();

    /// The holes that are yet to be cut, in the order of their reports.
    std::vector<polygonHole>& getHoles() { return m_holes; }

    /// The polygon that was created last, or null.
    cdb::polygon* getPoly() const { return m_last; }
    void setPoly(cdb::polygon* polygon) { m_last = polygon; }

private:
    cdb::cellView* m_view;
    int m_layer;
    std::vector<polygonHole> m_holes;
    cdb::polygon* m_last = nullptr;
    std::vector<cdb::Point> m_points;
};
