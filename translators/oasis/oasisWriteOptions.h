/*
 * Carries the choice of cells and the form of the output to the Writer; the library starts null
 * and must be set first.
 */
#pragma once

#include "translators/common/cellMap.h"
#include "translators/common/nameList.h"
#include "translators/common/streamOptions.h"

namespace io::oasis {

/// What the setters of `io_OasisOut` store.
struct WriteOptions {
    cdb::library* lib = nullptr;
    NameList views;
    bool allCells = true;
    // With allCells set, selectCells consults neither this list nor outputChildCells.
    NameList cells;
    bool outputChildCells = true;
    CellMap cellMap;
    int outputLayer = allLayers;
    bool segmentsAsPaths = true;
    bool viasAsCells = true;
    bool cBlock = false;
    bool cellOffsets = false;
    bool layerNames = false;
    bool reportCells = false;
};

} // namespace io::oasis
