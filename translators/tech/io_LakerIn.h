#pragma once

#include "translators/common/api.h"

#include <QString>

#include <memory>

namespace io::tech {
class LakerReader;
}

/// Reads a display file, a technology file and a layer map of the format that is written in braces.
class LAYOUTIO_API io_LakerIn {
public:
    io_LakerIn();
    ~io_LakerIn();

    /// Fills the technology of the library, which is made if need be and is given `dbuPerUU` database units
    /// per user unit, unless the file states its own. Bad rows are reported and passed over. A file that
    /// cannot be opened, a repeated colour and a stipple wider than 32 pixels throw a `cppException`; what
    /// was stored by then stays.
    void read(QString libName, QString displayFile, QString techFile, unsigned int dbuPerUU,
              bool readLayerMap, QString layerMapFile);

private:
    std::unique_ptr<io::tech::LakerReader> m_reader;
};
