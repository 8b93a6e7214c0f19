#pragma once

#include "libcdb/cellView.h"

namespace io {

/// DEF places the lower left corner of a master's oriented outline, not its origin. This gives the view whose
/// boundary is that outline: `master` when it is an abstract or a placed design, else its cell's "abstract"
/// view, since a layout's wells and rails reach beyond the outline. Null when there is none.
const cdb::cellView* outlineView(const cdb::cellView& master);

} // namespace io
