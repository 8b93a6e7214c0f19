/*
 * Opens a LEF or DEF file, gzipped or plain, runs a parser callback over its stream and turns
 * failures along the way into error messages, so that a read ends in a return value. The helpers
 * for layers, placement and coordinates throw instead, and an exception that leaves the parser
 * callback is reported by the read.
 */
#include "translators/lefdef/io_LefDefBase.h"

#include "libcpp/cpp_streamreader.h"
#include "translators/common/exceptions.h"

// The reference is bound before the constructor's body runs, so the null check sits in the
// initialiser, where the comma puts it ahead of the dereference.
io_LefDefBase::io_LefDefBase(const char* fileName, cdb::library* library)
    : m_library(*(cppCheckPointer(library, "library"), library))
{
    cppCheckPointer(fileName, "fileName");
    m_fileName = fileName;
}

int io_LefDefBase::layerOf(std::string_view name, std::string_view purpose) const
{
    const int layer = tech().createLayer(name, purpose);
    if (layer < 0)
        cppThrow("No layer number is left for layer " + std::string(name) + "\n");
    return layer;
}

bool io_LefDefBase::read(const char* format, bool gzip,
                         const std::function<int(const LefDefParser::Input&)>& parser)
{
    std::optional<cppStreamReader> stream;
    try {
        stream.emplace(m_fileName);
    } catch (const cppException&) {
        db::error("Can't open %s%s file %s\n", gzip ? "compressed " : "", format, m_fileName.c_str());
        return false;
    }
    try {
        stream->gunzip(gzip);
    } catch (const cppException& exception) {
        db::error("%s", exception.what());
        return false;
    }

    const auto logError = [](const std::string& text) { db::report(db::Severity::Error, text); };
    const auto logWarning = [](const std::string& text) { db::report(db::Severity::Warning, text); };
    // A parser that fails or throws still leads to true: the file was open, and what was stored
    // until then stays in the library.
    try {
        if (parser({*stream, m_fileName, logError, logWarning}) != 0)
            db::error("%s Parser error!\n", format);
    } catch (...) {
        io::reportException();
    }
    return true;
}

cdb::Rect io_LefDefBase::placed(const cdb::Rect& box, const cdb::transform& placement)
{
    // A null box has no corners to test and goes straight to the transform.
    if (!box.isNull() &&
        !(placement.keepsInRange(box.lowerLeft()) && placement.keepsInRange(box.upperRight())))
        cppThrow("A placed shape reaches beyond the coordinate range\n");
    return placement.transformRect(box);
}

int io_LefDefBase::outOfRange(double value)
{
    cppThrow(cppFormat("A distance of %g database units is out of range\n", value));
}
