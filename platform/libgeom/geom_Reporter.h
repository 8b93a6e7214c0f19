#pragma once

#include "libgeom/geom_EdgeLayer.h"

/// Receives the polygons that an operation produces, each once, before the operation returns and on the
/// caller's thread. A polygon runs counter-clockwise; its holes follow it at once and run clockwise.
class geom_PartitionReporter {
public:
    /// `outline` belongs to the engine and is valid only during the call.
    virtual void report(cdb::PointSpan outline, bool isHole) = 0;

protected:
    ~geom_PartitionReporter() = default;
};

/// Collects the result of one operation as the input of the next.
class geom_PolygonReporter final : public geom_PartitionReporter {
public:
    geom_PolygonReporter() { m_layer.isOriented = true; }

    void report(cdb::PointSpan outline, bool) override { m_layer.AddPolygon(outline); }

    /// What has been reported. It belongs to this object.
    geom_EdgeLayer& getBaseLayer() { return m_layer; }

private:
    geom_EdgeLayer m_layer;
};
