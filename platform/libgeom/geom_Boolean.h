#pragma once

#include "libgeom/geom_EdgeLayer.h"
#include "libgeom/geom_Reporter.h"
#include "libgeom/geom_SegLayer.h"

/// What a polygon must share with another layer to be selected.
enum class geom_Selection {
    /// Some area.
    Overlap = 1,
    /// At least a point.
    Touch = 4,
    /// At least a point, but no area.
    Abut = 0x10,
};

/// The geometry engine: operations on sets of polygons with integer coordinates. No operand needs to be
/// merged first, and every result is merged. Edges along the axes are exact; where a slanted edge crosses
/// another or passes within a unit of a vertex, it is drawn to the grid.
class geom_Boolean {
public:
    /// The area that the polygons cover.
    static void Merge(const geom_EdgeLayer& polygons, geom_PartitionReporter& reporter);

    /// The area in both operands, in either, in `a` only, and in exactly one.
    static void Intersect(const geom_EdgeLayer& a, const geom_EdgeLayer& b, geom_PartitionReporter& reporter);
    static void Union(const geom_EdgeLayer& a, const geom_EdgeLayer& b, geom_PartitionReporter& reporter);
    static void Subtract(const geom_EdgeLayer& a, const geom_EdgeLayer& b, geom_PartitionReporter& reporter);
    static void Xor(const geom_EdgeLayer& a, const geom_EdgeLayer& b, geom_PartitionReporter& reporter);

    /// Moves the edges of the merged area outwards by `amount`, or inwards when that is negative. Corners are
    /// mitred, and cut off where they turn by more than 90 degrees. Throws when the area would leave the
    /// coordinate range.
    static void Sizing(const geom_EdgeLayer& polygons, int amount, geom_PartitionReporter& reporter);

    /// Those merged polygons of `a` that stand in the given relation to the area of `b`.
    static void SelectAndMark(const geom_EdgeLayer& a, const geom_EdgeLayer& b,
                              geom_PartitionReporter& reporter, geom_Selection mode);

    /// Joins edges whose ends meet exactly into closed outlines; edges that close nothing are left out. An
    /// outline that lies within an odd number of others is a hole.
    static void MergeEdges(const geom_SegLayer& edges, geom_PartitionReporter& reporter);

    /// Cuts the area of `polygons` into trapezoids with a horizontal top and bottom. Each is reported with
    /// four vertices; a triangle repeats a corner.
    static void Traplize(const geom_EdgeLayer& polygons, geom_PartitionReporter& reporter);

    /// Reports the collected result of an operation once more, as it is.
    static void FeedThru(const geom_EdgeLayer& result, geom_PartitionReporter& reporter);
};
