/*
 * Defines the steps that read, write and flatten CDL netlists. The fields of a step start with
 * their defaults, `declare` binds them to arguments, and `run` hands the parsed values to a
 * translator, so a field must have its default before `declare` is called. The two writers share
 * the arguments of `CdlWriterStep` and add their own. Reading and writing work on the context's
 * current library, whereas flattening goes from file to file and uses the context only to report
 * failure.
 */
#include "host/steps.h"
#include "translators/cdl/io_CDLFlatten.h"
#include "translators/cdl/io_CDLIn.h"
#include "translators/cdl/io_CDLOut.h"
#include "translators/cdl/io_HNLOut.h"

namespace host {
namespace {

struct ReadCdl : Step {
    std::string file;

    void declare(Arguments& arguments) override
    {
        arguments.required("FILE", file, "the CDL or SPICE netlist");
    }

    // Asking the context for its library also makes "work" when no step has chosen one, so this
    // can be the first step of a run.
    void run(Context& context) override { io_CDLIn(file.c_str(), context.library().libName()).read(); }
};

/// The arguments that both writers take.
struct CdlWriterStep : Step {
    std::string file;
    // When left empty, `Context::cellView` looks for the single top cell that has the chosen view,
    // and throws if there are none or several.
    std::string cell;
    std::string view = "netlist";
    std::string globals;
    bool scaleMicrons = false;
    bool resModel = false;
    std::string resProperty = "R";
    bool capModel = false;
    std::string capProperty = "C";
    // Optional, so that a threshold of 0 differs from none: the writers get the number and a
    // separate flag. "--cap-threshold 0" passes 0 and true, and leaving it out passes 0 and false.
    std::optional<double> capThreshold;
    bool lumpPcaps = false;
    std::string formatProperties;
    // The bus characters are of type char, so the parser accepts exactly one byte for each; "<<"
    // or an empty word is a usage error.
    char busOpen = '<';
    char busClose = '>';

    void declare(Arguments& arguments) override
    {
        arguments.required("FILE", file, "the netlist to write");
        arguments.option("--cell", cell, "the cell; by default the only one that no other places");
        arguments.option("--view", view, "its view");
        arguments.option("--globals", globals, "global nets, separated by blanks");
        arguments.flag("--scale-microns", scaleMicrons, "declare sizes to be in microns, not in metres");
        arguments.flag("--res-model", resModel,
                       "give a resistor's model instead of its value (write-cdl only)");
        arguments.option("--res-property", resProperty,
                         "the property that holds a resistance (write-cdl only)");
        arguments.flag("--cap-model", capModel,
                       "give a capacitor's model instead of its value (write-cdl only)");
        arguments.option("--cap-property", capProperty, "the property that holds a capacitance");
        arguments.option("--cap-threshold", capThreshold,
                         "leave out parasitic capacitors below so many farads");
        arguments.flag("--lump-pcaps", lumpPcaps, "write the parasitic capacitors between two nets as one");
        arguments.option("--format-properties", formatProperties,
                         "properties in which to look for a master's format before NLPDeviceFormat");
        arguments.option("--bus-open", busOpen, "the character before the index of a bit");
        arguments.option("--bus-close", busClose, "the character after it");
    }
};

struct WriteCdl : CdlWriterStep {
    // Unset means that the view's "pinorder" property is used. An empty text given on the command
    // line still counts as set and hides that property.
    std::optional<std::string> pinOrder;
    bool writeXY = false;
    bool bareValues = false;

    void declare(Arguments& arguments) override
    {
        // The base declares FILE and the shared options. Without this call they would be unknown
        // to the parser, and the words after the step's name would be divided wrongly.
        CdlWriterStep::declare(arguments);
        arguments.option("--pin-order", pinOrder,
                         "the pins, separated by blanks; by default the view's own order");
        arguments.flag("--xy", writeXY, "add the position of each instance");
        arguments.flag("--bare-values", bareValues,
                       "leave out R= and C=, and perimeters, areas and positions");
    }

    void run(Context& context) override
    {
        // The look-up throws when the view is missing, so it comes before the writer is given the
        // output file.
        cdb::cellView& source = context.cellView(cell, view);
        // These arguments go by position, and several neighbours are of type bool, so a swapped
        // pair would still compile. The C strings point into this step's fields, which outlive the
        // call.
        io_CDLOut(file.c_str(), globals.c_str(),
                  pinOrder ? pinOrder->c_str() : source.dbGetStringProp("pinorder"), writeXY, scaleMicrons,
                  resModel, resProperty.c_str(), capModel, capProperty.c_str(), capThreshold.value_or(0),
                  capThreshold.has_value(), lumpPcaps, bareValues, formatProperties.c_str(), busOpen,
                  busClose)
            .write(&source);
    }
};

struct WriteHnl : CdlWriterStep {
    std::string switchViews = "schematic symbol";
    std::string stopViews = "symbol";
    bool writeEnd = true;
    bool topAsSubckt = true;

    // It walks schematics, as its switch views say.
    WriteHnl() { view = "schematic"; }

    void declare(Arguments& arguments) override
    {
        // The constructor has already replaced the view's default, so the help shows "schematic"
        // here and "netlist" for write-cdl.
        CdlWriterStep::declare(arguments);
        arguments.option("--switch-views", switchViews,
                         "the views to descend into, in the order of preference. An instance whose master "
                         "has none is an error, and the subcircuit is written without it");
        arguments.option("--stop-views", stopViews, "the views at which to stop; every master needs one");
        arguments.flag("--end", writeEnd, "end the file with .END");
        arguments.flag("--top-as-subckt", topAsSubckt, "write the top cell as a subcircuit if it has pins");
    }

    void run(Context& context) override
    {
        // This is only the root of the hierarchy; the switch and stop views passed below govern
        // the descent from it.
        cdb::cellView& top = context.cellView(cell, view);
        // The order of arguments differs from that of `io_CDLOut`: the switch and stop views come
        // before the globals, and the position and bare-value flags are absent. A shared option
        // added to the base must be passed on in both places.
        io_HNLOut(file.c_str())
            .write(&top, switchViews.c_str(), stopViews.c_str(), globals.c_str(), writeEnd, scaleMicrons,
                   resModel, resProperty.c_str(), capModel, capProperty.c_str(), capThreshold.value_or(0),
                   capThreshold.has_value(), lumpPcaps, formatProperties.c_str(), busOpen, busClose,
                   topAsSubckt);
    }
};

struct FlattenCdl : Step {
    std::string input;
    std::string output;
    std::string top;
    std::string separator = "|";
    bool printHierarchy = false;

    void declare(Arguments& arguments) override
    {
        arguments.required("IN", input, "the hierarchical netlist");
        arguments.required("OUT", output, "the flat netlist to write");
        // Required, unlike the writers' --cell, because no library is consulted here from which a
        // top cell could be worked out.
        arguments.required("--top", top, "the subcircuit to flatten");
        arguments.option("--separator", separator, "what stands between the instance names of a path");
        arguments.flag("--print-hierarchy", printHierarchy, "print the hierarchy as it was read");
    }

    void run(Context& context) override
    {
        io_CDLFlatten flattener;
        // The flattener keeps the netlist between calls, so reading must come before printing and
        // writing.
        flattener.read(input.c_str(), top.c_str());
        if (printHierarchy)
            flattener.printHierachy(top.c_str());
        // The result is passed on through the context, since a false return throws nothing and
        // would otherwise go unnoticed.
        context.failed = !flattener.write(output.c_str(), top.c_str(), separator.c_str());
    }
};

} // namespace

// The step types are local to this file, so a new one can be used elsewhere only once it is added
// here.
void addCdlSteps(StepTable& table)
{
    table.add<ReadCdl>("read-cdl", "Reads a CDL or SPICE netlist into \"netlist\" views");
    table.add<WriteCdl>("write-cdl", "Writes one cell view as a CDL subcircuit");
    table.add<WriteHnl>("write-hnl",
                        "Writes a hierarchy of schematics as CDL, by the formats of their symbols");
    table.add<FlattenCdl>("flatten-cdl", "Flattens a CDL netlist from file to file");
}

} // namespace host
