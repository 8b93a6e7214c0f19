// Divides an operation into scans that are small, and along the axes wherever they can be.
#pragma once

#include "libgeom/geom_Tiles.h"
#include "libgeom/kernel.h"

namespace geom {

/// Groups of contours whose boxes meet those of no other group.
std::vector<Contours> clustersOf(const Contours& contours);

/// The merged result of an operation.
void combine(const Contours& contours, Operation operation, geom_PartitionReporter& reporter,
             Precision precision = Precision::Grid, const geom_Tiles& tiles = {});

} // namespace geom
