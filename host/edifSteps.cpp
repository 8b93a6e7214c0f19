/*
 * Adds the steps that read and write EDIF. Each ties its arguments to its own fields, which are
 * filled before `run` hands them to the translator as QStrings. Neither `run` sets
 * `context.failed` itself, so a failure has to show as a logged error or an exception.
 */
#include "host/steps.h"
#include "translators/edif/io_EdifIn.h"
#include "translators/edif/io_EdifOut.h"

namespace host {
namespace {

struct ReadEdif : Step {
    std::string file;
    bool fileUnits = true;

    void declare(Arguments& arguments) override
    {
        arguments.required("FILE", file,
                           "the EDIF file; its external libraries, and \"basic\", must be open");
        arguments.flag("--file-units", fileUnits,
                       "give each library the units of its scale form, rather than 160 to the inch");
    }

    // The context goes unused, since the libraries to fill are those that the file names and not
    // the current one.
    void run(Context&) override { io_EdifIn().read(QString::fromStdString(file), fileUnits); }
};

struct WriteEdif : Step {
    std::string file;
    std::string cell;
    std::string view = "schematic";
    std::string externals;

    void declare(Arguments& arguments) override
    {
        arguments.required("FILE", file, "the EDIF file");
        arguments.option("--cell", cell,
                         "the top cell, in the current library; by default its only top cell");
        arguments.option("--view", view, "the top cell's view");
        arguments.option("--external", externals,
                         "libraries, separated by blanks, of which only the symbols' ports are written");
    }

    void run(Context& context) override
    {
        // Without `--cell`, the context looks up the view and the name of its cell is passed on. A
        // name that was given goes to the writer as it is, with no lookup here.
        const std::string top = cell.empty() ? context.cellView(cell, view).cellName() : cell;
        io_EdifOut().write(context.library().libName(), QString::fromStdString(top),
                           QString::fromStdString(view), QString::fromStdString(file),
                           QString::fromStdString(externals));
    }
};

} // namespace

void addEdifSteps(StepTable& table)
{
    table.add<ReadEdif>("read-edif",
                        "Reads EDIF 2 0 0 schematics and symbols into the libraries that it names");
    table.add<WriteEdif>("write-edif", "Writes a schematic and the hierarchy below it as EDIF 2 0 0");
}

} // namespace host
