/*
 * Adds the step `eco`, which applies a file of changes to one cell view that is already in the
 * database.
 */
#include "host/steps.h"
#include "translators/eco/io_EcoIn.h"

namespace host {
namespace {

struct Eco : Step {
    std::string file;
    std::string cell;
    std::string view = "verilog";

    void declare(Arguments& arguments) override
    {
        arguments.required("FILE", file, "the changes");
        arguments.option("--cell", cell, "the cell to change; by default the only top cell");
        arguments.option("--view", view, "its view");
    }

    void run(Context& context) override
    {
        // `runECO` returns true on success, so its result is inverted: false fails the step even
        // when no error was logged.
        context.failed = !io_EcoIn(file.c_str()).runECO(0, &context.cellView(cell, view));
    }
};

} // namespace

void addEcoSteps(StepTable& table)
{
    table.add<Eco>("eco", "Applies an engineering change order to a cell view");
}

} // namespace host
