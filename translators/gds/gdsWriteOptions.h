#pragma once

#include "translators/common/cellMap.h"
#include "translators/common/streamOutput.h"

namespace io::gds {

/// The arguments of `io_GdsOut::gdsWrite`.
struct WriteOptions {
    NameList views;
    NameList cells;
    bool allCells;
    bool outputChildCells;
    LayerFilter layers;
    /// When given, only the shapes and vias of these nets are written.
    std::optional<NameList> nets;
    /// The attribute numbers of the names that are written.
    std::optional<int> netAttr;
    std::optional<int> devAttr;
    std::optional<int> instAttr;
    bool gzip;
    bool reportCells;
    int snapGrid;
    bool viasAsCells;
    size_t maxVertices;
    bool pcellProperties;
    CellMap cellMap;
    bool segmentsAsPaths;

    bool passesNetFilter(const cdb::shape& shape) const
    {
        return !nets || (shape.getNet() && nets->contains(shape.getNet()->name()));
    }
};

} // namespace io::gds
