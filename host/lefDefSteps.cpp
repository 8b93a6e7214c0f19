#include "host/steps.h"
#include "translators/lefdef/io_LefIn.h"

namespace host {
namespace {

/// What both readers can be told about the labels of pins.
struct Labels {
    bool generate = true;
    double size = 0.25;
    bool onMetalLayers = false;

    void declare(Arguments& arguments)
    {
        arguments.flag("--labels", generate, "label the pins with their names");
        arguments.option("--label-size", size, "the height of the labels in microns");
        arguments.flag("--metal-labels", onMetalLayers,
                       "put a label on the purpose \"text\" of its pin's layer, not on the text layer");
    }
};

struct ReadLef : Step {
    std::string file;
    Labels labels;
    bool labelAllShapes = false;

    void declare(Arguments& arguments) override
    {
        arguments.required("FILE", file, "the LEF file; gzip when its name ends in .gz");
        labels.declare(arguments);
        arguments.flag("--label-all-shapes", labelAllShapes,
                       "label every shape of a pin, not only the first");
    }

    void run(Context& context) override
    {
        io_LefIn(file.c_str(), &context.library())
            .parse(isGzipName(file), labels.generate, labels.size, labelAllShapes, labels.onMetalLayers);
    }
};

} // namespace

void addLefDefSteps(StepTable& table)
{
    table.add<ReadLef>("read-lef", "Reads the technology, sites and macros of a LEF file");
}

} // namespace host
