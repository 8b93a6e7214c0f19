#pragma once

#include "translators/common/api.h"
#include "translators/common/cellMap.h"
#include "translators/common/streamOptions.h"

/// Writes cell views as one GDSII stream. Use it on the thread of the host's window.
class LAYOUTIO_API io_GdsOut {
public:
    /// Throws when `fileName` is null.
    explicit io_GdsOut(const char* fileName);

    /// Writes the file, and leaves the database as it was. A file that cannot be opened or written throws a
    /// `cppException`. docs/reference/gds.md describes the options.
    ///
    /// The names in `viewList` and `cellList` are separated by commas or white space, those in `netFilter` by
    /// blanks. `outputLayer` is a layer number, `io::allLayers` or `io::visibleLayers`. `snapGrid` is in
    /// database units. The lists and the map may be null.
    void gdsWrite(cdb::library* lib, const char* viewList, const char* cellList, bool allCells,
                  bool outputChildCells, short outputLayer, bool instNames, bool devNames, bool netNames,
                  int netAttr, int devAttr, int instAttr, bool gzip, bool reportCells, int snapGrid,
                  bool writeViasAsCells, int maxVertices, bool filterNets, const char* netFilter,
                  bool writePCellProps, std::list<gdsWriteCellMap>* mapList, bool writeSegsAsPaths);

private:
    std::string m_fileName;
};
