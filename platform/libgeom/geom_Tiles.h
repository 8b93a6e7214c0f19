#pragma once

#include "libgeom/geom_Reporter.h"

/// A grid of tiles that divides an operation among threads. Neither the grid nor the number of threads
/// changes the area that is found: what a border cuts is joined again, and the outer tiles reach to the end
/// of the coordinate range.
struct geom_Tiles {
    int columns = 1;
    int rows = 1;
    /// The lower left corner of the grid, and the size of a tile.
    cdb::Point origin;
    int64_t tileWidth = 1;
    int64_t tileHeight = 1;
    int threads = 1;

    /// The exclusive OR, as a compare needs it: slanted edges are followed on a much finer grid, so that a
    /// sliver is found though it is thinner than a unit. One that rounding would leave without area is
    /// reported as the box around it. An exception in a worker thread reaches the caller.
    void TileXor(const geom_EdgeLayer& a, const geom_EdgeLayer& b, geom_PartitionReporter& reporter) const;
};
