/*
 * Appends the common opening lines and the layer blocks of non-default rules to a stream that the
 * caller owns, and closes such a stream without throwing. Nothing is kept between calls, so the
 * order of the calls is the order in the file.
 */
#include "translators/lefdef/textFile.h"

#include "libcdb/db.h"
#include "libcpp/cpp_system.h"
#include "translators/common/exceptions.h"

namespace io {

void writeFileHeader(cppStreamWriter& out, const std::string& fileName)
{
    out << "# " << fileName << "\n# Created by " << db::m_version << '\n';
    out << "# Run by " << cppGetUserName() << " on host " << cppGetHostName() << " at " << cppGetCurrentTime()
        << '\n';
    out << "VERSION 5.8 ;\nNAMESCASESENSITIVE ON ;\n";
}

void writeRuleLayers(cppStreamWriter& out, const cdb::techFile& tech, const cdb::nonDefRule& rule,
                     const char* extensionKeyword, const std::function<std::string(int)>& format)
{
    for (const cdb::nonDefRule::LayerRule& entry : rule.layers) {
        out << "    LAYER " << tech.getLayerName(entry.layer) << '\n';
        // The first entry is spelled out as a pair to give the list its type. A value of zero or
        // less counts as not set and gets no line.
        for (const auto& [keyword, value] : {std::pair("WIDTH", entry.width),
                                             {"DIAGWIDTH", entry.diagWidth},
                                             {"SPACING", entry.spacing},
                                             {extensionKeyword, entry.wireExtension}}) {
            if (value > 0)
                out << "        " << keyword << ' ' << format(value) << " ;\n";
        }
        out << "    END " << tech.getLayerName(entry.layer) << '\n';
    }
}

void closeAndReport(cppStreamWriter& out)
{
    // io_LefOut's destructor relies on nothing getting past this catch.
    try {
        out.close();
    } catch (...) {
        reportException();
    }
}

} // namespace io
