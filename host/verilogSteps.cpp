/*
 * Reads and writes gate-level Verilog netlists as two steps, each around one translator call. The
 * read step passes the current library, the supply nets and the floor-plan settings together, and
 * `pinLayer` picks a layer for each pair of edges. The write step finds its top cell view first,
 * then gives the translator the lists of views from which it chooses masters.
 */
#include "host/steps.h"
#include "translators/verilog/io_VerilogIn.h"
#include "translators/verilog/io_VerilogOut.h"

namespace host {
namespace {

/// The layer that `name` gives; without one, that for pins on the first routing layer that runs in
/// `direction`.
int pinLayer(Context& context, const std::optional<std::string>& name, db_RouteDir direction)
{
    if (name)
        return context.layer(*name);
    const cdb::techFile& tech = *context.library().tech();
    // Layers are tried by rising number, so the lowest routing layer in this direction wins, even
    // if it has no pin purpose of its own.
    for (int layer = 0; layer < tech.numLayers(); ++layer) {
        if (tech.getLayerType(layer) == lyrType::Routing && tech.layerTable(layer).direction == direction) {
            // If the first horizontal routing layer is M1 with number 30 and M1:pin is 31, the
            // result is 31. Without an M1:pin, `getLayerNum` gives a negative number and the
            // routing layer 30 itself is used.
            const int forPins = tech.getLayerNum(tech.getLayerName(layer), "pin");
            return forPins >= 0 ? forPins : layer;
        }
    }
    // Reached when the technology has no routing layer in this direction, so the caller still gets
    // a layer.
    return cdb::Layer::Pins;
}

struct ReadVerilog : Step {
    std::string file;
    std::string power = "VDD";
    std::string ground = "VSS";
    std::optional<std::string> top;
    std::string flatView = "autoLayout";
    std::optional<std::string> leftRightLayer;
    std::optional<std::string> topBottomLayer;
    double aspect = 1;
    // Together with `aspect` this fixes the boundary: instances with a total area of 70 at 0.7
    // need an area of 100, which at an aspect of 1 is 10 by 10.
    double utilisation = 0.7;

    void declare(Arguments& arguments) override
    {
        arguments.required("FILE", file,
                           "the netlist; its cells must have been read before, from LEF or CDL");
        arguments.option("--power", power, "the power net, for which 1'b1 stands");
        arguments.option("--ground", ground, "the ground net, for which 1'b0 stands");
        arguments.option("--flatten", top, "a module to flatten and give a floor plan");
        arguments.option("--flat-view", flatView, "the view of the flattened module");
        arguments.option(
            "--left-right-layer", leftRightLayer,
            "NAME:PURPOSE for the pins on those edges; by default the first horizontal routing layer");
        arguments.option(
            "--top-bottom-layer", topBottomLayer,
            "NAME:PURPOSE for the pins on those edges; by default the first vertical routing layer");
        arguments.option("--aspect", aspect, "the boundary's height over its width");
        arguments.option("--utilisation", utilisation,
                         "the fraction of the boundary that the instances would fill");
    }

    void run(Context& context) override
    {
        // Whether to flatten is a flag of its own, as `top` turns into an empty name when left
        // out. That temporary string lives until this statement ends, so its `c_str()` must not be
        // moved into a variable before the call. Both pin layers are looked up even when nothing
        // is flattened, so a layer name given for them is resolved in either case.
        io_VerilogIn().read(file.c_str(), &context.library(), power.c_str(), ground.c_str(), top.has_value(),
                            flatView.c_str(), top.value_or("").c_str(),
                            pinLayer(context, leftRightLayer, db_RouteDir::Horizontal),
                            pinLayer(context, topBottomLayer, db_RouteDir::Vertical), aspect, utilisation);
    }
};

struct WriteVerilog : Step {
    std::string file;
    std::string cell;
    std::string view = "verilog";
    bool topOnly = false;
    std::string switchViews = "verilog schematic symbol";
    std::string stopViews = "symbol";

    void declare(Arguments& arguments) override
    {
        arguments.required("FILE", file, "the netlist to write");
        arguments.option("--cell", cell, "the top cell; by default the only one");
        arguments.option("--view", view, "its view");
        arguments.flag("--top-only", topOnly, "leave out the modules below the top");
        arguments.option("--switch-views", switchViews,
                         "the views from which masters are written, the preferred first");
        arguments.option("--stop-views", stopViews, "those of them that are not written");
    }

    void run(Context& context) override
    {
        // The lookup comes before the writer is constructed, so if it throws, the writer never
        // receives the file name. `view` applies to the top cell alone; masters below it are
        // chosen through `switchViews` and `stopViews`.
        cdb::cellView& top = context.cellView(cell, view);
        io_VerilogOut(file.c_str(), topOnly, switchViews.c_str(), stopViews.c_str()).writeVerilog(&top);
    }
};

} // namespace

void addVerilogSteps(StepTable& table)
{
    table.add<ReadVerilog>("read-verilog", "Reads a gate-level Verilog netlist, and can flatten it");
    table.add<WriteVerilog>("write-verilog", "Writes a cell and those below it as gate-level Verilog");
}

} // namespace host
