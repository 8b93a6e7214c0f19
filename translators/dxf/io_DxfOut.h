#pragma once

#include "translators/common/api.h"

/// Writes the "layout" view of a cell as a DXF 2000 drawing in user units, with every cell below it as a
/// block.
class LAYOUTIO_API io_DxfOut {
public:
    /// Without `allLayers`, only visible layers are written. With `netNames`, each rectangle and polygon on a
    /// net gets the net's name as a text whose height is `netTextHeight` times the database units per user
    /// unit. A missing cell and a file that cannot be opened are reported; a failed write throws.
    void write(const char* libName, const char* cellName, const char* fileName, bool writeLabels,
               bool allLayers, bool netNames, double netTextHeight);
};
