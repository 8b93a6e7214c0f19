// What the LEF and the DEF writer do alike with their files.
#pragma once

#include "libcdb/routingRules.h"
#include "libcdb/techFile.h"
#include "libcpp/cpp_streamwriter.h"

namespace io {

/// Writes who made the file and when, and the version of the format.
void writeFileHeader(cppStreamWriter& out, const std::string& fileName);

/// Writes the LAYER blocks of a non-default rule in the form of LEF. `format` gives a distance its text.
void writeRuleLayers(cppStreamWriter& out, const cdb::techFile& tech, const cdb::nonDefRule& rule,
                     const char* extensionKeyword, const std::function<std::string(int)>& format);

/// Closes the file, if it is still open, and reports a failure instead of throwing it.
void closeAndReport(cppStreamWriter& out);

} // namespace io
