/*
 * Adds the steps that read and write OASIS files. The arguments shared with the GDSII steps sit in
 * `common`, and those of OASIS stand beside it. Each `run` sets up a translator through its
 * setters and then starts it with one call, `oaReadFile` or `write`, so a new setting has to be
 * made before that call. The reader's outcome goes into `context.failed`; the writer's failures
 * have to show as logged errors or exceptions.
 */
#include "host/steps.h"

#include "host/streamArguments.h"
#include "translators/oasis/io_OasisIn.h"
#include "translators/oasis/io_OasisOut.h"

namespace host {
namespace {

struct ReadOasis : Step {
    StreamReadArguments common;
    // Whole numbers, unlike the doubles of the GDSII reader, so an offset of half a unit can't be
    // given.
    int xOffset = 0;
    int yOffset = 0;
    bool checks = true;
    bool layerNames = false;
    bool verbose = false;
    // One short repetition record can stand for a great many shapes, so this bounds what a small
    // file may grow to. By the help text, a file of 1000 bytes may expand to 100000 shapes plus
    // this number.
    unsigned maxCopies = oaRead::defaultCopyLimit;

    void declare(Arguments& arguments) override
    {
        common.declare(arguments);
        arguments.option("--x-offset", xOffset, "whole user units to add to x, in every cell");
        arguments.option("--y-offset", yOffset, "whole user units to add to y, in every cell");
        arguments.flag("--check", checks, "report degenerate shapes");
        arguments.flag("--layer-names", layerNames, "name layers as the file does");
        arguments.flag("--verbose", verbose, "show every property");
        arguments.option(
            "--max-copies", maxCopies,
            "how many shapes the repetitions may expand to, beyond 100 for each byte of the file");
    }

    // There is no rule of its own to check, but the call must be passed on, since `parseSteps`
    // calls only the step's `check`.
    void check() const override { common.check(); }

    void run(Context& context) override
    {
        // The reader is given only the address of the map. Declared before the reader, the map is
        // destroyed after it.
        const auto cellMap = common.cellMap.records<oasisReadCellMap>();
        io_OasisIn reader;
        reader.setLib(&context.library());
        reader.setViewName(common.view.c_str());
        reader.setCellMap(&cellMap);
        reader.setDuplicates(int(common.duplicates));
        // The enum is narrowed to a signed char, so its values must stay between -128 and 127.
        reader.setCaseSens(static_cast<signed char>(common.nameCase));
        reader.setPathConv(common.paths);
        reader.setReadLayers(layerNames);
        reader.setXOffSet(xOffset);
        reader.setYOffSet(yOffset);
        reader.setScaleFactor(common.scale);
        reader.setNetAttr(common.netAttr);
        reader.setDevAttr(common.deviceAttr);
        reader.setInstAttr(common.instAttr);
        reader.reportDubiousData(checks);
        reader.reportCells(common.reportCells);
        reader.setVerbose(verbose);
        reader.oaSetCopyLimit(maxCopies);
        // `runStep` has reset the clock already; doing it again here leaves the setting up out of
        // the time of the read.
        db::resetElapsed();
        // A read that returned true still fails the step if `isDone()` is true afterwards. After a
        // read that returned false, `isDone()` isn't asked.
        context.failed = !reader.oaReadFile(common.file) || reader.isDone();
    }
};

struct WriteOasis : Step {
    StreamWriteArguments common;
    bool cBlock = false;
    bool strict = false;
    bool cellOffsets = false;
    bool layerNames = false;
    double grid = 0.005;

    void declare(Arguments& arguments) override
    {
        common.declare(arguments);
        arguments.flag("--cblock", cBlock, "compress the cells and the name tables");
        arguments.flag("--strict", strict, "put all names into tables whose offsets the END record holds");
        arguments.flag("--cell-offsets", cellOffsets,
                       "with --strict, give each cell name the offset of its cell");
        arguments.flag("--layer-names", layerNames, "write the names of the technology's layers");
        arguments.option("--grid", grid, "has no effect on the output");
    }

    void check() const override { common.check(); }

    void run(Context& context) override
    {
        // Has to stay alive until `write` returns, since the writer is given its address and not
        // the records.
        const auto cellMap = common.cellMap.records<oasisWriteCellMap>();
        io_OasisOut writer;
        writer.oaSetFileName(common.file);
        writer.oaSetStrict(strict);
        writer.setLib(&context.library());
        writer.setViews(common.views.c_str());
        writer.setOutputChildCells(common.children);
        // The flag comes before the list, the reverse of the GDSII writer's call. It is true when
        // no cells were named, and the list is then empty.
        writer.setCells(common.cells.empty(), common.cells.c_str());
        writer.setMapList(&cellMap);
        writer.setOutputLayer(common.outputLayer(context));
        writer.setWriteSegsAsPaths(common.segmentsAsPaths);
        writer.setWriteViasAsCells(common.viasAsCells);
        writer.setWriteLayerNames(layerNames);
        writer.setGrid(grid);
        writer.setReportCells(common.reportCells);
        writer.setCBlock(cBlock);
        // Passed on whether or not `strict` is set; how the two combine is left to the writer.
        writer.setCellOffsets(cellOffsets);
        writer.write();
    }
};

} // namespace

void addOasisSteps(StepTable& table)
{
    table.add<ReadOasis>("read-oasis", "Reads an OASIS file");
    table.add<WriteOasis>("write-oasis", "Writes an OASIS file");
}

} // namespace host
