/*
 * Imports a netlist in stages, where a failed stage keeps the later ones from running: the supply
 * names are checked, the text is read, the parser fills the library, and on request the top module
 * is flattened and given a floor plan. Drawing rows of sites is a separate operation, which the
 * import does not call.
 */
#include "translators/verilog/io_VerilogIn.h"

#include "libcpp/cpp_exception.h"
#include "libcpp/cpp_streamreader.h"
#include "translators/verilog/flattener.h"
#include "translators/verilog/floorPlan.h"
#include "translators/verilog/verilogParser.h"

namespace {

std::optional<std::string> readText(const char* fileName)
{
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

    // The optional lets the reader outlive the try block, so that just a failure to open is caught
    // here; an exception from readAll goes on to the caller.
    std::optional<cppStreamReader> reader;
    try {
        reader.emplace(fileName);
    } catch (const cppException&) {
        db::error("Unable to open Verilog file %s for read\n", fileName);
        return std::nullopt;
    }
    std::string text = reader->readAll();
    if (text.starts_with(byteOrderMark))
        text.erase(0, byteOrderMark.size());
    return text;
}

/// False when the modules are not fit to be flattened.
bool readModules(const char* fileName, cdb::library& lib, const io::Supplies& supplies)
{
    // The two nets also stand for the constants 1 and 0, which one shared name would join.
    if (supplies.power.empty() || supplies.ground.empty() || supplies.power == supplies.ground) {
        db::error("The power and ground nets need two different names!\n");
        return false;
    }
    const std::optional<std::string> text = readText(fileName);
    return text && io::VerilogParser(*text, lib, supplies).read();
}

void flattenAndPlan(cdb::library& lib, const char* topCell, const char* flatView,
                    const io::Supplies& supplies, const io::FloorPlan& plan)
{
    // Checked before flattening, so that unusable ratios don't lead to a flat view without a floor
    // plan.
    if (!plan.check())
        return;
    cdb::cellView* flat = io::flattenTopCell(lib, topCell, flatView, supplies);
    if (!flat)
        return;
    // The names in the flat view are paths such as "u1/u2/n", so the library's divider has to be
    // the same character.
    lib.defBusBitChars = "[]";
    lib.dividerChar = "/";
    lib.defUnits = lib.lefUnits();
    plan.positionCells(*flat);
    flat->createDate(db_DateTime());
    flat->modDate(flat->createDate());
}

} // namespace

void io_VerilogIn::read(const char* fileName, cdb::library* lib, const char* powerNet, const char* groundNet,
                        bool flatten, const char* flatView, const char* topCell,
                        unsigned short leftRightPinLayer, unsigned short topBottomPinLayer, double aspect,
                        double utilisation)
{
    cppCheckPointer(fileName, "fileName");
    cppCheckPointer(lib, "lib");
    cppCheckPointer(powerNet, "powerNet");
    cppCheckPointer(groundNet, "groundNet");
    // Without flatten these two may be null, as nothing reads them then.
    if (flatten) {
        cppCheckPointer(flatView, "flatView");
        cppCheckPointer(topCell, "topCell");
    }

    const io::Supplies supplies{powerNet, groundNet};
    const bool isComplete = readModules(fileName, *lib, supplies);
    if (flatten && !isComplete)
        db::error("Errors found during import, flattening will not be performed.\n");
    else if (flatten)
        flattenAndPlan(*lib, topCell, flatView, supplies,
                       {leftRightPinLayer, topBottomPinLayer, aspect, utilisation});
}

void io_VerilogIn::createRows(cdb::cellView* cellView, const cdb::cellView* siteCellView,
                              const cdb::Rect& area)
{
    cppCheckPointer(cellView, "cellView");
    cppCheckPointer(siteCellView, "siteCellView");
    const int64_t width = siteCellView->bBox().width();
    const int64_t height = siteCellView->bBox().height();
    // Both sizes are divisors below.
    if (width == 0 || height == 0) {
        db::error("Site %s has no size!\n", siteCellView->cellName());
        return;
    }
    // A site of 2 by 10 in an area of 25 by 34 gives 12 sites and 3 rows: boxes 24 wide that start
    // at heights 0, 10 and 20, with orientations R0, MX and R0. The strips left over at the right
    // and the top stay empty. The products are computed in 64 bits and then clamped to the range
    // of coordinates.
    const int64_t sites = area.width() / width;
    for (int64_t index = 0; index < area.height() / height; ++index) {
        const cdb::Rect box(0, dbClamp(index * height), dbClamp(sites * width),
                            dbClamp((index + 1) * height));
        cdb::rectangle* row = cellView->dbCreateRect(box, cdb::Layer::Rows);
        row->dbAddProp("orientation", int(index % 2 == 0 ? R0 : MX));
        row->dbAddProp("rowname", "ROW_" + std::to_string(index));
        row->dbAddProp("sitename", siteCellView->cellName());
        row->dbAddProp("sitewidth", dbClamp(width));
        row->dbAddProp("numsites", dbClamp(sites));
        row->dbAddProp("type", "horizontal");
    }
    if (!cellView->noOptimise)
        cellView->optimiseTrees();
}

std::string io_VerilogIn::getNetBaseName(std::string_view name)
{
    // Without a '[', find returns npos and substr takes the whole name. "m[1][0]" gives "m", and
    // "[3]" gives an empty string.
    return std::string(name.substr(0, name.find('[')));
}

bool io_VerilogIn::matchString(std::string_view text, std::string_view pattern)
{
    // An empty pattern is found in every text that is not empty.
    return !text.empty() && text.find(pattern) != std::string_view::npos;
}
