#pragma once

#include "libcdb/library.h"
#include "translators/verilog/verilogModule.h"

namespace io {

/// Fills the view `flatView` of the module `topCell` with its pins and with every leaf instance below it.
/// Instances and nets are named by their paths, such as "u1/u2/n". Null after an error has been reported.
cdb::cellView* flattenTopCell(cdb::library& lib, const char* topCell, const char* flatView,
                              const Supplies& supplies);

} // namespace io
