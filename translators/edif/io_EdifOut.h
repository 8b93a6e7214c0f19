#pragma once

#include "translators/common/api.h"

#include <QString>

/// Writes a schematic and the hierarchy below it as EDIF 2 0 0.
class LAYOUTIO_API io_EdifOut {
public:
    /// Of the libraries in `externalLibs`, which are separated by white space, only the symbols' ports are
    /// written. Every fault is reported as an error. The open libraries are left sorted by name.
    void write(const QString& libName, const QString& cellName, const QString& viewName,
               const QString& fileName, const QString& externalLibs);
};
