#include "translators/lefdef/textFile.h"

#include "libcdb/db.h"
#include "libcpp/cpp_system.h"
#include "translators/common/exceptions.h"

namespace io {

std::unique_ptr<cppStreamWriter> createTextFile(const char* fileName, const char* what)
{
    try {
        return std::make_unique<cppStreamWriter>(fileName);
    } catch (const cppException& reason) {
        db::error("%s\n", std::string(cppTrim(reason.what())).c_str());
        cppThrow(cppFormat("NULL Pointer: %s\n", what));
    }
}

void writeFileHeader(cppStreamWriter& out, const std::string& fileName)
{
    out << "# " << fileName << "\n# Created by " << db::m_version << '\n';
    out << "# Run by " << cppGetUserName() << " on host " << cppGetHostName() << " at " << cppGetCurrentTime()
        << '\n';
    out << "VERSION 5.8 ;\nNAMESCASESENSITIVE ON ;\n";
}

void closeAndReport(cppStreamWriter& out)
{
    try {
        out.close();
    } catch (...) {
        reportException();
    }
}

} // namespace io
