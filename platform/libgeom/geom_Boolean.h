#pragma once

#include "libgeom/geom_EdgeLayer.h"
#include "libgeom/geom_Reporter.h"

/// The geometry engine: operations on sets of polygons with integer coordinates.
class geom_Boolean {
public:
    /// Cuts the area of `polygons` into trapezoids with a horizontal top and bottom. Each is reported with
    /// four vertices; a triangle repeats a corner.
    static void Traplize(const geom_EdgeLayer& polygons, geom_PartitionReporter& reporter);
};
