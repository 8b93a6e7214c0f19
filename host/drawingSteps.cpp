// DXF and VURA.
#include "host/steps.h"

#include "libcpp/cpp_exception.h"
#include "translators/dxf/dxfLines.h"
#include "translators/dxf/io_DxfIn.h"
#include "translators/dxf/io_DxfOut.h"
#include "translators/vura/io_VuraIn.h"

#include <dxflib/dl_dxf.h>

#include <filesystem>

namespace host {
namespace {

struct ReadDxf : Step {
    std::string file;
    std::string cell;
    // Kept optional because the default is the library's own resolution, which is not known until
    // `run` has the library.
    std::optional<int> dbu;

    void declare(Arguments& arguments) override
    {
        arguments.required("FILE", file, "the drawing");
        arguments.option("--cell", cell, "the cell that it becomes (default: the file's name)");
        arguments.option("--dbu", dbu,
                         "database units per drawing unit, which the library takes (default: the library's)");
    }

    void check() const override
    {
        // An unset value is replaced by 1 and passes; 0 and negative numbers are refused as a
        // usage error.
        if (dbu.value_or(1) <= 0)
            throw UsageError("read-dxf: --dbu must be above 0");
    }

    void run(Context& context) override
    {
        const cdb::library& lib = context.library();
        // Only the folders and the last extension are dropped, so "in/chip.v2.dxf" becomes the
        // cell "chip.v2".
        const std::string top = cell.empty() ? std::filesystem::path(file).stem().string() : cell;
        io_DxfIn reader(lib.libName(), top.c_str(), dbu.value_or(lib.dbuPerUU()));
        io::readDxf(file, reader);
        // Recorded only after the reading has returned, so a drawing that throws leaves no entry.
        // A second drawing read into the same library replaces the first as the default for
        // write-dxf.
        context.drawings[lib.libName()] = top;
    }
};

struct WriteDxf : Step {
    std::string file;
    std::string cell;
    bool labels = true;
    bool allLayers = true;
    bool netNames = false;
    // A factor and not a length: in a library with 1000 database units per micron, 0.001 gives a
    // height of 1.
    double netTextHeight = 0.001;

    void declare(Arguments& arguments) override
    {
        arguments.required("FILE", file, "the drawing");
        arguments.option(
            "--cell", cell,
            "the cell whose layout is written (default: the one that read-dxf made, else the only "
            "top cell)");
        arguments.flag("--labels", labels, "write labels");
        arguments.flag("--all-layers", allLayers, "write invisible layers too");
        arguments.flag("--net-names", netNames, "write the net name of each rectangle and polygon");
        arguments.option("--net-text-height", netTextHeight,
                         "times the database units per micron, the height of those names");
    }

    void run(Context& context) override
    {
        const cdb::library& lib = context.library();
        // A drawing holds blocks that nothing inserts, and the spaces of the model and the paper, so it has
        // many top cells; the one that it was read into is the drawing.
        const auto drawing = context.drawings.find(std::string_view(lib.libName()));
        // The record holds just a name, so the layout is looked up again before it is relied on;
        // without one, the search for a top cell takes over.
        const bool isDrawn =
            drawing != context.drawings.end() && lib.dbFindCellViewByName(drawing->second, "layout");
        // A cell named by the user wins, then the recorded drawing. In the last case `cell` is
        // empty, which makes `cellView` search for the only top cell and throw if there is not
        // exactly one.
        const std::string top = !cell.empty() ? cell
                                : isDrawn     ? drawing->second
                                              : context.cellView(cell, "layout").cellName();
        io_DxfOut().write(context.library().libName(), top.c_str(), file.c_str(), labels, allLayers, netNames,
                          netTextHeight);
    }
};

struct ReadVura : Step {
    std::string file;

    void declare(Arguments& arguments) override
    {
        arguments.required("FILE", file, "the layout; it names its own libraries");
    }
    // The context is ignored, so this step neither uses the current library nor makes "work"; a
    // later step that needs one of the file's libraries must have it chosen as current.
    void run(Context&) override { io_VuraIn().read(file.c_str()); }
};

} // namespace

// The reader and the writer of DXF share no state but the context's `drawings`, so the default
// cell of write-dxf depends on a read-dxf earlier in the same run.
void addDrawingSteps(StepTable& table)
{
    table.add<ReadDxf>("read-dxf", "Reads a DXF drawing");
    table.add<WriteDxf>("write-dxf", "Writes a layout as a DXF drawing");
    table.add<ReadVura>("read-vura", "Reads a VURA layout into the libraries that it names");
}

} // namespace host
