#pragma once

#include "libcdb/library.h"

namespace io {

/// The first floor plan of a flat design.
struct FloorPlan {
    /// False, with an error, for an aspect or utilisation that is not above 0.
    bool check() const;

    /// Draws the boundary and the pins along it, and parks the instances beside it.
    void positionCells(cdb::cellView& flat) const;

    int leftRightPinLayer;
    int topBottomPinLayer;
    /// The boundary's height over its width.
    double aspect;
    /// The fraction of the boundary's area that the instances would fill.
    double utilisation;
};

} // namespace io
