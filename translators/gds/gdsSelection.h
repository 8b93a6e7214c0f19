#pragma once

#include "translators/gds/gdsWriteOptions.h"

namespace io::gds {

/// The cell views that become structures, in their order: those of `lib`, those that it does not offer, and
/// the cells of vias, which are entered in `viaCells`. No two have the same name in the file.
std::vector<cdb::cellView*> selectStructures(cdb::library& lib, const WriteOptions& options,
                                             ViaCells& viaCells);

} // namespace io::gds
