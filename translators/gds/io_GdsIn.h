#pragma once

#include "translators/common/api.h"
#include "translators/common/cellMap.h"
#include "translators/common/streamOptions.h"

#include <QObject>

/// Which stream layers are read: all, with new layers for those that the technology lacks; only those that it
/// has; or one layer and datatype.
enum class gdsLayerInput { CreateLayers = 0, ExistingLayers = 1, OneLayer = 2 };

/// Reads one GDSII stream into a library. Use it on the thread of the host's window.
class LAYOUTIO_API io_GdsIn : public QObject {
    Q_OBJECT

public:
    /// Debug messages are on when the environment variable GDS_DEBUG_MODE is "YES".
    io_GdsIn();

    /// Reads `fileName` into `lib`. A file that cannot be opened is reported; a stream that cannot be read to
    /// its end throws a `cppException`. docs/reference/gds.md describes the options.
    ///
    /// `caseMode` is an `io::NameCase` and `duplicates` an `io::Duplicates`. The offsets are in user units.
    /// An attribute number of -1 matches no property. `viewName` and `cellMap` may be null.
    void gdsRead(cdb::library* lib, const char* fileName, const char* dumpFileName, int caseMode, bool dump,
                 double scale, double xOffset, double yOffset, short netAttr, short devAttr, short instAttr,
                 bool check, bool useFileUnits, bool reportCells, gdsPathConv pathConv,
                 gdsLayerInput layerInput, short layer, short datatype, bool renameLibrary, bool detectVias,
                 int duplicates, const char* viewName, bool readProperties,
                 std::list<gdsReadCellMap>* cellMap);

    /// The same for a gzip file.
    void gdsReadZip(cdb::library* lib, const char* fileName, const char* dumpFileName, int caseMode,
                    bool dump, double scale, double xOffset, double yOffset, short netAttr, short devAttr,
                    short instAttr, bool check, bool useFileUnits, bool reportCells, gdsPathConv pathConv,
                    gdsLayerInput layerInput, short layer, short datatype, bool renameLibrary,
                    bool detectVias, int duplicates, const char* viewName, bool readProperties,
                    std::list<gdsReadCellMap>* cellMap);

    /// Whether the read was cut short by `abort_reading`.
    bool wasAborted() const { return m_aborted; }

public Q_SLOTS:
    /// Ends the read after the structure that is being read.
    void abort_reading();

private:
    bool m_debug;
    bool m_gzip = false;
    bool m_aborted = false;
};
