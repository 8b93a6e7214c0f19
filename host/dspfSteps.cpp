/*
 * Defines the steps that read a DSPF parasitic netlist into the current library and create a DSPF
 * file for a cell view. Each binds its fields to arguments in `declare` and passes them to its
 * translator in `run`.
 */
#include "host/steps.h"
#include "translators/dspf/io_DSPFIn.h"
#include "translators/dspf/io_DSPFOut.h"

namespace host {
namespace {

struct ReadDspf : Step {
    std::string file;
    // Unset reaches the reader as a null pointer, which stands for all nets; an empty text given
    // by the user is passed on as a text and not as null.
    std::optional<std::string> nets;
    bool capacitors = true;
    bool resistors = true;
    bool devices = true;
    // Off by default, so reading a second netlist for the same cell adds to the layout of the
    // first.
    bool replace = false;
    std::string purpose = "drawing";

    void declare(Arguments& arguments) override
    {
        arguments.required("FILE", file, "the parasitic netlist");
        arguments.option("--nets", nets, "the only nets to read, separated by blanks; by default all");
        arguments.flag("--capacitors", capacitors, "read the capacitors; those named CC are always read");
        arguments.flag("--resistors", resistors, "read the resistors");
        arguments.flag("--devices", devices, "read the transistors, resistor devices and diodes");
        arguments.flag("--replace", replace, "replace a layout view that exists, instead of adding to it");
        arguments.option("--purpose", purpose, "the purpose of the layers on which resistors are drawn");
    }

    void run(Context& context) override
    {
        io_DSPFIn reader(file.c_str(), context.library().libName(), nets ? nets->c_str() : nullptr,
                         capacitors, resistors, devices, replace, purpose.c_str());
        // The constructor only receives the file and the filters; the netlist is read by this
        // call.
        reader.read();
    }
};

struct WriteDspf : Step {
    std::string file;
    std::string cell;
    std::string view = "layout";

    void declare(Arguments& arguments) override
    {
        arguments.required("FILE", file, "the file, which is left empty");
        arguments.option("--cell", cell, "the cell; by default the only top cell");
        arguments.option("--view", view, "its view");
    }

    void run(Context& context) override
    {
        // The cell is looked up although the file stays empty, so an unknown cell, or a library
        // without exactly one top cell, fails the step before the writer is given the file.
        cdb::cellView& top = context.cellView(cell, view);
        io_DSPFOut(file.c_str()).write(&top);
    }
};

} // namespace

void addDspfSteps(StepTable& table)
{
    table.add<ReadDspf>("read-dspf", "Reads a DSPF parasitic netlist");
    table.add<WriteDspf>("write-dspf", "Creates an empty file: the DSPF writer writes no records");
}

} // namespace host
