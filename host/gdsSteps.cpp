/*
 * Adds the steps that read and write GDSII streams. Arguments shared with the other stream format
 * sit in a `common` member, which each step must declare and check along with its own. A run turns
 * the cell map into the translator's records, tells gzip by the file's name, and makes one long
 * positional call. Only its place in that call gives an argument its meaning, so fields,
 * declarations and call have to be changed together.
 */
#include "host/steps.h"

#include "host/streamArguments.h"
#include "translators/gds/io_GdsIn.h"
#include "translators/gds/io_GdsOut.h"

namespace host {
namespace {

struct ReadGds : Step {
    StreamReadArguments common;
    double xOffset = 0;
    double yOffset = 0;
    std::string layers = "all";
    bool fileUnits = true;
    bool checks = true;
    bool properties = true;
    bool renameLibrary = false;
    bool detectVias = false;
    std::string dump;

    void declare(Arguments& arguments) override
    {
        common.declare(arguments);
        arguments.option("--x-offset", xOffset, "user units to add to x, in every cell");
        arguments.option("--y-offset", yOffset, "user units to add to y, in every cell");
        arguments.option("--layers", layers, "all, existing (in the technology), or one pair such as 68/20");
        arguments.flag("--file-units", fileUnits,
                       "give the library the file's units, rather than scale to its own");
        arguments.flag("--check", checks, "report wrong record lengths, degenerate shapes and missing cells");
        arguments.flag("--pcell-properties", properties, "read the properties of parameterised cells");
        arguments.flag("--rename-library", renameLibrary, "give the library the file's library name");
        arguments.flag("--detect-vias", detectVias, "make vias of cells with one cut and two routing layers");
        arguments.option("--dump", dump, "a file for the records as text");
    }

    void check() const override
    {
        common.check();
        // A word other than `all` and `existing` counts as a pair and has to parse as one. `68/20`
        // passes, while a misspelt `exsting` ends as bad usage before the first step runs.
        if (layerInput() == gdsLayerInput::OneLayer && !parseGdsPair(layers))
            throw UsageError("read-gds: --layers must be all, existing or LAYER/DATATYPE");
    }

    // Tells the three forms of `--layers` apart and never fails: whatever is neither of the two
    // words comes back as OneLayer. `check` relies on this to know when a pair must be parsed.
    gdsLayerInput layerInput() const
    {
        if (layers == "all")
            return gdsLayerInput::CreateLayers;
        return layers == "existing" ? gdsLayerInput::ExistingLayers : gdsLayerInput::OneLayer;
    }

    void run(Context& context) override
    {
        // After `check`, OneLayer surely has a pair here. The default pair only fills the two
        // parameters when `layers` is one of the words.
        const cdb::GdsPair only = parseGdsPair(layers).value_or(cdb::GdsPair());
        // The reader gets the address of this local, so it has to live until the call is over.
        auto cellMap = common.cellMap.records<gdsReadCellMap>();
        // One argument list serves both members, so their signatures must stay the same.
        const auto read = isGzipName(common.file) ? &io_GdsIn::gdsReadZip : &io_GdsIn::gdsRead;
        // The dump takes two arguments: the name, and a switch that is true when the name isn't
        // empty. The name case and the duplicates go as plain ints, so the numbers of those enums
        // must be the ones that the reader expects.
        io_GdsIn reader;
        (reader.*read)(&context.library(), common.file.c_str(), dump.c_str(), int(common.nameCase),
                       !dump.empty(), common.scale, xOffset, yOffset, common.netAttr, common.deviceAttr,
                       common.instAttr, checks, fileUnits, common.reportCells, common.paths, layerInput(),
                       only.layer, only.datatype, renameLibrary, detectVias, int(common.duplicates),
                       common.view.c_str(), properties, &cellMap);
        // An aborted read fails the step even when it logged no error.
        context.failed = reader.wasAborted();
    }
};

struct WriteGds : Step {
    StreamWriteArguments common;
    // Optional, so that `--nets` with an empty list still turns the filter on: `run` passes
    // `has_value()` as the switch and the text apart from it.
    std::optional<std::string> nets;
    bool netNames = false;
    bool deviceNames = false;
    bool instNames = false;
    short netAttr = defaultNetAttr;
    short deviceAttr = defaultDeviceAttr;
    short instAttr = defaultInstAttr;
    bool properties = false;
    int snapGrid = 0;
    int maxVertices = 8192;

    void declare(Arguments& arguments) override
    {
        common.declare(arguments);
        arguments.option("--nets", nets, "write only the shapes and vias of these nets, separated by blanks");
        arguments.flag("--net-names", netNames, "write the net of each shape as a property");
        arguments.flag("--device-names", deviceNames, "write the device of each shape as a property");
        arguments.flag("--inst-names", instNames, "write the name of each instance as a property");
        arguments.option("--net-attr", netAttr, "the property for net names");
        arguments.option("--device-attr", deviceAttr, "the property for device names");
        arguments.option("--inst-attr", instAttr, "the property for instance names");
        arguments.flag("--pcell-properties", properties,
                       "write the properties of parameterised cells, which are not standard GDSII");
        arguments.option("--snap-grid", snapGrid,
                         "a grid for ellipses and arcs, in database units; 0 for none");
        arguments.option("--max-vertices", maxVertices, "split polygons and paths that have more");
    }

    void check() const override { common.check(); }

    void run(Context& context) override
    {
        auto cellMap = common.cellMap.records<gdsWriteCellMap>();
        // The flag after the list of cells is true exactly when that list is empty. The writer is
        // a temporary that lives to the end of this statement, as long as the strings and the cell
        // map that it is given.
        io_GdsOut(common.file.c_str())
            .gdsWrite(&context.library(), common.views.c_str(), common.cells.c_str(), common.cells.empty(),
                      common.children, common.outputLayer(context), instNames, deviceNames, netNames, netAttr,
                      deviceAttr, instAttr, isGzipName(common.file), common.reportCells, snapGrid,
                      common.viasAsCells, maxVertices, nets.has_value(), nets.value_or("").c_str(),
                      properties, &cellMap, common.segmentsAsPaths);
    }
};

} // namespace

void addGdsSteps(StepTable& table)
{
    table.add<ReadGds>("read-gds", "Reads a GDSII stream; a name that ends in .gz means gzip");
    table.add<WriteGds>("write-gds", "Writes a GDSII stream; a name that ends in .gz means gzip");
}

} // namespace host
