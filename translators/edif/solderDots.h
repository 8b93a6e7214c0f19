#pragma once

#include "libcdb/cellView.h"

namespace io::edif {

/// Puts a dot on the wire layer wherever a wire ends on another, three or more lines meet and there is no
/// dot yet. A wire that runs through the point counts once. The dot is on the net of the first wire.
void addSolderDots(cdb::cellView& schematic);

} // namespace io::edif
