/*
 * Adds the steps that read and write LEF and DEF. Both readers and the LEF writer work on the
 * current library, while the DEF writer starts from one cell view. Each `run` makes a translator
 * for that one call, passes the fields by position and tells gzip by the file's name. None sets
 * `context.failed` itself, so a failure has to show as a logged error or an exception.
 */
#include "host/steps.h"
#include "translators/lefdef/io_DefIn.h"
#include "translators/lefdef/io_DefOut.h"
#include "translators/lefdef/io_LefIn.h"
#include "translators/lefdef/io_LefOut.h"

namespace host {
namespace {

/// What both readers can be told about the labels of pins.
struct Labels {
    bool generate = true;
    double size = 0.25;
    bool onMetalLayers = false;

    // Labels is no step, so each reader must call this from its own `declare`. That gives the
    // options the same names, defaults and help in both.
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
    // Stands outside Labels because only the LEF reader's `parse` is given it.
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
        // `labelAllShapes` goes between the members of Labels, so the order here is not that of
        // the declarations. Bools and doubles convert into each other, so a mix-up could compile
        // unnoticed.
        io_LefIn(file.c_str(), &context.library())
            .parse(isGzipName(file), labels.generate, labels.size, labelAllShapes, labels.onMetalLayers);
    }
};

struct WriteLef : Step {
    std::string file;
    std::string cell;
    std::string view = "abstract";
    bool technology = true;
    bool nonDefaultRules = true;
    bool portPerShape = false;
    std::string power;
    std::string ground;

    void declare(Arguments& arguments) override
    {
        arguments.required("FILE", file, "the LEF file; gzip when its name ends in .gz");
        arguments.option("--cell", cell, "write only this cell as a macro, instead of every abstract");
        arguments.option("--view", view, "the view of that cell");
        arguments.flag("--technology", technology, "write the layers and the default vias");
        arguments.flag("--non-default-rules", nonDefaultRules,
                       "write the non-default rules with the technology");
        arguments.flag("--port-per-shape", portPerShape, "give each shape of a pin a PORT of its own");
        arguments.option("--power", power, "the pins that get USE POWER, between commas");
        arguments.option("--ground", ground, "the pins that get USE GROUND, between commas");
    }

    void run(Context& context) override
    {
        // The writer would take a cell that is missing for a wish to have all.
        if (!cell.empty())
            context.cellView(cell, view);
        io_LefOut writer(&context.library(), file.c_str(), cell.c_str(), view.c_str());
        // Has to come before `writeLef`, which writes the file in the form chosen here.
        writer.gzip(isGzipName(file));
        // The second argument asks for every abstract. With `--cell nand2` it is false, and the
        // cell and view given to the constructor count. `nonDefaultRules` goes last, although it
        // belongs with `technology`.
        writer.writeLef(technology, cell.empty(), power.c_str(), ground.c_str(), portPerShape,
                        nonDefaultRules);
    }
};

struct ReadDef : Step {
    std::string file;
    std::string view = "autoLayout";
    // The order is a preference: by default a master with both an `autoLayout` and an `abstract`
    // view is taken from `autoLayout`. A list without `abstract` would pass over masters that have
    // only that view.
    std::string masterViews = "autoLayout,abstract,layout";
    bool eco = false;
    bool routing = true;
    bool specialRouting = true;
    bool reportMissingPins = false;
    bool reportUnplaced = false;
    Labels labels;
    // Empty means that no shapes are repeated. There is no separate flag; `run` derives the
    // reader's switch from the text.
    std::string pinPurpose;

    void declare(Arguments& arguments) override
    {
        arguments.required("FILE", file, "the DEF file; gzip when its name ends in .gz");
        arguments.option("--view", view, "the view of the design");
        arguments.option("--master-views", masterViews,
                         "the views in which masters are looked for, in order");
        arguments.flag("--eco", eco, "only move the components and pins of a design that has been read");
        arguments.flag("--routing", routing, "read the wiring of NETS");
        arguments.flag("--special-routing", specialRouting, "read the wiring of SPECIALNETS");
        arguments.flag("--report-missing-pins", reportMissingPins,
                       "report connections of special nets to pins that a master lacks");
        arguments.flag("--report-unplaced", reportUnplaced, "warn of components that are UNPLACED");
        labels.declare(arguments);
        arguments.option("--pin-purpose", pinPurpose, "repeat the shapes of the pins on this purpose");
    }

    void run(Context& context) override
    {
        // The order differs from that of the fields: `reportMissingPins` comes before `eco`, and
        // the special routing before the routing. These are all bools, so the compiler can't
        // notice a swap, which would read the wrong wiring. An empty purpose sends false and an
        // empty text at the end.
        io_DefIn(file.c_str(), &context.library(), view.c_str())
            .parse(isGzipName(file), reportMissingPins, eco, specialRouting, routing, reportUnplaced,
                   masterViews.c_str(), labels.generate, labels.size, labels.onMetalLayers,
                   !pinPurpose.empty(), pinPurpose.c_str());
    }
};

struct WriteDef : Step {
    std::string file;
    std::string cell;
    std::string view = "autoLayout";
    bool components = true;
    bool pins = true;
    bool nets = true;
    bool specialNets = true;
    // The two routing flags are about the wiring within NETS and SPECIALNETS, apart from the flags
    // for the sections themselves. They are passed on independently, and no combination is refused
    // here.
    bool routing = true;
    bool specialRouting = true;

    void declare(Arguments& arguments) override
    {
        arguments.required("FILE", file, "the DEF file; gzip when its name ends in .gz");
        arguments.option("--cell", cell, "the design; without it, the top cell");
        arguments.option("--view", view, "the view of the design");
        arguments.flag("--components", components, "write COMPONENTS");
        arguments.flag("--pins", pins, "write PINS");
        arguments.flag("--nets", nets, "write NETS");
        arguments.flag("--special-nets", specialNets, "write SPECIALNETS");
        arguments.flag("--routing", routing, "write the wiring of NETS");
        arguments.flag("--special-routing", specialRouting, "write the wiring of SPECIALNETS");
    }

    void run(Context& context) override
    {
        // The view is looked up even when `cell` is empty, which leaves the choice of the top cell
        // to the context. The writer gets the address of the view, so it needs neither the library
        // nor the names.
        io_DefOut writer(&context.cellView(cell, view), file.c_str());
        writer.gzip(isGzipName(file));
        // Four switches for the sections come first, then two for the wiring. As six bools in a
        // row they must keep the order of the parameters.
        writer.writeDef(components, pins, nets, specialNets, routing, specialRouting);
    }
};

} // namespace

void addLefDefSteps(StepTable& table)
{
    table.add<ReadLef>("read-lef", "Reads the technology, sites and macros of a LEF file");
    table.add<WriteLef>("write-lef", "Writes the technology, sites and abstracts as a LEF file");
    table.add<ReadDef>("read-def", "Reads a placed and routed design from a DEF file");
    table.add<WriteDef>("write-def", "Writes a cell view as a DEF file");
}

} // namespace host
