#pragma once

#include "libcdb/geometry.h"

/// Receives the polygons that an operation produces, each once, before the operation returns.
class geom_PartitionReporter {
public:
    /// `outline` belongs to the engine and is valid only during the call.
    virtual void report(cdb::PointSpan outline, bool isHole) = 0;

protected:
    ~geom_PartitionReporter() = default;
};
