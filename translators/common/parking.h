#pragma once

#include "libcdb/cellView.h"

namespace io {

/// Lines the unplaced instances of `design` up to the right of its boundary, in rows as wide as that, where a
/// user or a placer finds them. They stay unplaced. An instance without a master stays where it is.
inline void parkUnplaced(cdb::cellView& design)
{
    const cdb::Rect boundary = design.getBoundary().isNull() ? cdb::Rect(0, 0, 0, 0) : design.getBoundary();
    const int64_t rowStart = boundary.right + boundary.width() / 10;
    const int64_t rowEnd = rowStart + boundary.width();
    int64_t x = rowStart;
    int64_t y = boundary.bottom;
    for (cdb::inst* instance : design.insts()) {
        const cdb::cellView* master = instance->getMaster();
        if (!master || instance->placementStatus() != cdb::PlacementStatus::Unplaced)
            continue;
        instance->origin({dbClamp(x), dbClamp(y)});
        x += master->bBox().width();
        if (x >= rowEnd) {
            x = rowStart;
            y += master->bBox().height();
        }
    }
    design.updateBbox();
}

} // namespace io
