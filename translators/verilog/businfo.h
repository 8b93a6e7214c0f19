#pragma once

#include "translators/common/api.h"

#include <QString>

/// A bus of a cell view. Two are the same bus when they have the same name, whatever their bits.
struct LAYOUTIO_API businfo {
    bool operator==(const businfo& other) const { return name == other.name; }

    /// Without the range.
    QString name;
    int first = 0;
    int last = 0;
    int step = 1;
};
