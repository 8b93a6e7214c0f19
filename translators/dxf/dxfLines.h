#pragma once

#include "translators/common/api.h"

#include <string>

class DL_CreationInterface;

namespace io {

/// Has dxflib read a DXF drawing in text form into `reader`, as `DL_Dxf().in(fileName, &reader)` would, but
/// refuses what dxflib would misread: a group code that is no number, which it takes for 0 and so for the
/// start of a record, and a line longer than it can hold, which it takes for two. Either throws a
/// `cppException` that names the line, as does a file that cannot be opened.
LAYOUTIO_API void readDxf(const std::string& fileName, DL_CreationInterface& reader);

} // namespace io
