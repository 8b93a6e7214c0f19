#pragma once

#include "translators/common/api.h"

/// Compares the areas that two cell views cover, layer by layer, and marks where they differ.
///
/// `layer` is a layer number, or -1 for all. With `hierarchical`, the cells below are taken in. A difference
/// becomes a polygon with the property "drcWhy" on `outLayer` of the first view when `outCell` is 1, and of
/// the second when it is 2; otherwise differences are only counted, and their holes count too. Both
/// operations return the number of differences, or -1 after reporting why they could not compare. Call them
/// on the thread of the host's window.
class LAYOUTIO_API io_Compare {
public:
    /// Compares on one thread. Layers are matched by number, and coordinates are not scaled. `warnCounts`
    /// warns of layers with different numbers of shapes.
    int compareCells(const char* lib1, const char* cell1, const char* view1, const char* lib2,
                     const char* cell2, const char* view2, short layer, bool hierarchical, bool warnCounts,
                     short outLayer, int outCell);

    /// Compares tile by tile on `threads` threads. Layers are matched by name and purpose, and the second
    /// view is scaled to the units of the first. Tiles follow the number of shapes or, without `autoTiles`,
    /// have the given size in user units. Different numbers of shapes are reported whatever `warnCounts`
    /// says.
    int compareCells2(const char* lib1, const char* cell1, const char* view1, const char* lib2,
                      const char* cell2, const char* view2, short layer, bool hierarchical, bool warnCounts,
                      int threads, bool autoTiles, double tileWidth, double tileHeight, short outLayer,
                      int outCell);
};
