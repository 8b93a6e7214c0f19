/*
 * Picks the view that gives a master's outline, going to the cell's "abstract" only for other
 * kinds of view.
 */
#include "translators/lefdef/placement.h"

#include "libcdb/library.h"

namespace io {

const cdb::cellView* outlineView(const cdb::cellView& master)
{
    if (master.viewKind() == cdb::ViewKind::Abstract || master.viewKind() == cdb::ViewKind::AutoLayout)
        return &master;
    return master.getCell()->dbFindCellViewByView("abstract");
}

} // namespace io
