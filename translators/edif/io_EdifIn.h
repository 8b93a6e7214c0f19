#pragma once

#include "translators/common/api.h"

#include <QString>

/// Reads EDIF 2 0 0 into the libraries that the file names: figure groups become layers, a view's interface
/// a symbol, and its contents a schematic. External libraries, and "basic", must be open already.
class LAYOUTIO_API io_EdifIn {
public:
    /// With `useFileUnits` a library takes its units from its `scale` form; without, it gets 160 to the inch.
    /// Coordinates are never rescaled. Throws when the file cannot be read or does not begin with a form, and
    /// reports other faults as errors. Afterwards every open library is bound and marked as modified.
    void read(QString fileName, bool useFileUnits);
};
