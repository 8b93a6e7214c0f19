#include "liboasis/oaRead.h"

#include "libcpp/cpp_streamreader.h"
#include "liboasis/oaParser.h"

bool oaRead::oaReadFile(const std::string& fileName)
{
    std::string file;
    try {
        file = cppStreamReader(fileName).readAll();
    } catch (const cppException& failure) {
        oaError(failure.what());
        return false;
    }
    m_fileSize = file.size();
    oaStart();

    oaNameTables names;
    oaParser(*this, file, names, oaParser::Pass::Names).run();
    // A faulty file is read as far as it goes: the second pass meets the fault again, unless it finds another
    // before.
    const std::string fault = oaParser(*this, file, names, oaParser::Pass::Contents).run();
    if (!fault.empty())
        oaError(fault.c_str());

    oaEnd();
    return fault.empty();
}
