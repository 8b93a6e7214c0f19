#pragma once

#include "libcdb/cellView.h"
#include "translators/common/api.h"

/// The export of DSPF, which has no records: it leaves an empty file.
class LAYOUTIO_API io_DSPFOut {
public:
    /// Creates or empties the file, or reports that it cannot.
    explicit io_DSPFOut(const char* fileName);

    /// Writes nothing.
    void write(cdb::cellView* cellView);
};
