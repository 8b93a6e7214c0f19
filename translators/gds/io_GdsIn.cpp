/*
 * Packs the arguments of a GDSII import into one options record, opens the input and the optional
 * dump, and hands them with this object to an `io::gds::Reader` that does the reading. Both
 * entries share one path: the gzip entry sets a flag and calls the plain one, which takes the flag
 * and clears it. Files that cannot be opened end the call with a message, while faults met during
 * reading go on to the caller as exceptions. An abort only sets a flag and warns.
 */
#include "translators/gds/io_GdsIn.h"

#include "libcpp/cpp_exception.h"
#include "translators/gds/gdsReader.h"

namespace {

// Keeps an out-of-range mode from becoming an invalid enum value: -1 gives Lower and 3 gives Keep,
// while 0 to 2 are cast as they are.
io::NameCase nameCaseOf(int mode)
{
    return mode < 0 ? io::NameCase::Lower : mode > 2 ? io::NameCase::Keep : io::NameCase(mode);
}

/// Null when the file cannot be opened, or is plain where gzip is asked for, which has been reported.
std::unique_ptr<cppStreamReader> openInput(const char* fileName, bool gzip)
{
    std::unique_ptr<cppStreamReader> stream;
    try {
        stream = std::make_unique<cppStreamReader>(fileName);
    } catch (const cppException&) {
        db::errorNoPrompt("Unable to open input file %s for read\n", fileName);
        return nullptr;
    }
    try {
        stream->gunzip(gzip);
    } catch (const cppException& exception) {
        db::errorNoPrompt("%s", exception.what());
        return nullptr;
    }
    return stream;
}

std::unique_ptr<cppStreamWriter> openDump(const char* fileName)
{
    try {
        auto stream = std::make_unique<cppStreamWriter>(fileName);
        db::infoNoPrompt("Opening dump file %s\n", fileName);
        return stream;
    } catch (const cppException&) {
        db::errorNoPrompt("Unable to open output file %s for write\n", fileName);
        return nullptr;
    }
}

} // namespace

// The environment is read once, here, so a later change of the variable does not reach this
// object.
io_GdsIn::io_GdsIn() : m_debug(qgetenv("GDS_DEBUG_MODE") == "YES") {}

void io_GdsIn::gdsRead(cdb::library* lib, const char* fileName, const char* dumpFileName, int caseMode,
                       bool dump, double scale, double xOffset, double yOffset, short netAttr, short devAttr,
                       short instAttr, bool check, bool useFileUnits, bool reportCells, gdsPathConv pathConv,
                       gdsLayerInput layerInput, short layer, short datatype, bool renameLibrary,
                       bool detectVias, int duplicates, const char* viewName, bool readProperties,
                       std::list<gdsReadCellMap>* cellMap)
{
    // Clearing the gzip flag here, before the pointer checks and the early returns, keeps a failed
    // gzip read from making the next plain read expect gzip.
    const io::gds::ReadOptions options{
        .nameCase = nameCaseOf(caseMode),
        .scale = scale,
        .xOffset = xOffset,
        .yOffset = yOffset,
        .attributes = {netAttr, devAttr, instAttr},
        .check = check,
        .useFileUnits = useFileUnits,
        .reportCells = reportCells,
        .pathConv = pathConv,
        .layerInput = layerInput,
        .onlyLayer = {layer, datatype},
        .renameLibrary = renameLibrary,
        .detectVias = detectVias,
        .duplicates = io::Duplicates(duplicates),
        .viewName = viewName ? viewName : "layout",
        .readProperties = readProperties,
        .cellMap = cellMap,
        .gzip = std::exchange(m_gzip, false),
        .debug = m_debug,
    };
    cppCheckPointer(fileName, "fileName");
    cppCheckPointer(lib, "lib");

    const auto input = openInput(fileName, options.gzip);
    if (!input)
        return;
    // Opened after the input, so an input that fails leaves no new dump file behind. A dump that
    // was asked for but cannot be opened stops the import before any record is read.
    const auto dumpFile = dump ? openDump(dumpFileName ? dumpFileName : "") : nullptr;
    if (dump && !dumpFile)
        return;

    try {
        io::gds::Reader(*this, *lib, options, *input, dumpFile.get()).read();
    } catch (...) {
        // The records up to a fault are what a dump is for.
        if (dumpFile)
            dumpFile->close();
        throw;
    }
    if (dumpFile)
        dumpFile->close();
}

void io_GdsIn::gdsReadZip(cdb::library* lib, const char* fileName, const char* dumpFileName, int caseMode,
                          bool dump, double scale, double xOffset, double yOffset, short netAttr,
                          short devAttr, short instAttr, bool check, bool useFileUnits, bool reportCells,
                          gdsPathConv pathConv, gdsLayerInput layerInput, short layer, short datatype,
                          bool renameLibrary, bool detectVias, int duplicates, const char* viewName,
                          bool readProperties, std::list<gdsReadCellMap>* cellMap)
{
    m_gzip = true;
    gdsRead(lib, fileName, dumpFileName, caseMode, dump, scale, xOffset, yOffset, netAttr, devAttr, instAttr,
            check, useFileUnits, reportCells, pathConv, layerInput, layer, datatype, renameLibrary,
            detectVias, duplicates, viewName, readProperties, cellMap);
}

void io_GdsIn::abort_reading()
{
    // The exchange gives back the old value, so repeated calls warn once.
    if (!std::exchange(m_aborted, true))
        db::warnNoPrompt("Import GDS aborted!\n");
}
