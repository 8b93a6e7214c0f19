/*
 * Turns the arguments of a GDSII export into one options record and runs an `io::gds::Writer` over
 * a stream on the file named at construction. The name is kept as a copy, so the caller's buffer
 * need not outlive the constructor. Failures to open or write leave as exceptions, since nothing
 * is caught here.
 */
#include "translators/gds/io_GdsOut.h"

#include "libcpp/cpp_exception.h"
#include "translators/gds/gdsWriter.h"

io_GdsOut::io_GdsOut(const char* fileName)
{
    cppCheckPointer(fileName, "fileName");
    m_fileName = fileName;
}

void io_GdsOut::gdsWrite(cdb::library* lib, const char* viewList, const char* cellList, bool allCells,
                         bool outputChildCells, short outputLayer, bool instNames, bool devNames,
                         bool netNames, int netAttr, int devAttr, int instAttr, bool gzip, bool reportCells,
                         int snapGrid, bool writeViasAsCells, int maxVertices, bool filterNets,
                         const char* netFilter, bool writePCellProps, std::list<gdsWriteCellMap>* mapList,
                         bool writeSegsAsPaths)
{
    // The pieces of a polygon are trapezoids.
    constexpr int smallestVertexLimit = 4;
    // Attribute numbers count only when their names are asked for; otherwise the option stays
    // empty. The vertex limit is raised before the cast, so -1 becomes 4 and not a huge size.
    const io::gds::WriteOptions options{
        .views = io::NameList(viewList),
        .cells = io::unquotedNames(allCells ? nullptr : cellList),
        .allCells = allCells,
        .outputChildCells = outputChildCells,
        .layers = {outputLayer, outputChildCells},
        .nets = filterNets ? std::optional(io::NameList(netFilter, " ")) : std::nullopt,
        .netAttr = netNames ? std::optional(netAttr) : std::nullopt,
        .devAttr = devNames ? std::optional(devAttr) : std::nullopt,
        .instAttr = instNames ? std::optional(instAttr) : std::nullopt,
        .gzip = gzip,
        .reportCells = reportCells,
        .snapGrid = snapGrid,
        .viasAsCells = writeViasAsCells,
        .maxVertices = size_t(std::max(maxVertices, smallestVertexLimit)),
        .pcellProperties = writePCellProps,
        .cellMap = io::CellMap(mapList),
        .segmentsAsPaths = writeSegsAsPaths,
    };
    cppCheckPointer(lib, "lib");

    // A null library has thrown by now, so no file is created for it.
    cppStreamWriter stream(m_fileName);
    stream.gzip(gzip);
    io::gds::Writer(*lib, options, stream).write();
    stream.close();
}
