// The DXF reader's layers, blocks and inserts.
#include "translators/dxf/io_DxfIn.h"

#include "translators/common/arrayCount.h"
#include "translators/common/binding.h"
#include "translators/common/exceptions.h"

#include <cmath>

using namespace cdb;

namespace {

/// Whether a block is the model space or a paper space, which every drawing has.
bool isSpaceBlock(std::string_view name)
{
    if (!name.starts_with('*') && !name.starts_with('$'))
        return false;
    // The leading `*` or `$` stops this loop, so the name can't run empty. `*Paper_Space12` is cut
    // to `*Paper_Space`.
    while (cppIsDigit(name.back()))
        name.remove_suffix(1);
    return cppIsEqualNoCase(name.substr(1), "Model_Space") || cppIsEqualNoCase(name.substr(1), "Paper_Space");
}

// Colour -7 takes entry 7, and a number beyond the table, such as 256 for BYLAYER, takes entry
// 255. Widening to 64 bits keeps the absolute value of INT_MIN defined.
Color colorOf(int number)
{
    // A layer that is switched off has its colour number negated.
    const double* fractions = dxfColors[std::min<int64_t>(std::abs(int64_t(number)), 255)];
    return {uint8_t(fractions[0] * 255), uint8_t(fractions[1] * 255), uint8_t(fractions[2] * 255)};
}

void checkIsNew(const library* lib, const std::string& cellName)
{
    // A null library holds no cells, so the name counts as new.
    if (lib && lib->dbFindCellViewByName(cellName, "layout"))
        cppThrow("Cell already exists: " + cellName + "\n");
}

} // namespace

io_DxfIn::io_DxfIn(const char* libName, const char* cellName, unsigned int dbuPerUU)
{
    cppCheckPointer(libName, "libName");
    cppCheckPointer(cellName, "cellName");
    // The upper bound keeps the cast to int below from changing the value.
    cppAssert(dbuPerUU > 0 && dbuPerUU <= INT_MAX, "dbuPerUU > 0");
    // Checked before the library is made or its units are changed, so that a name already in use
    // leaves both alone.
    checkIsNew(db::getLibByName(libName), cellName);

    m_lib = db::createLib(libName);
    m_lib->setDbuPerUU(static_cast<int>(dbuPerUU));
    // Entities outside a block go to the top cell.
    m_top = m_view = openNewCell(cellName);
}

io_DxfIn::~io_DxfIn()
{
    // An exception that left a destructor would end the program, so a failure in here is reported
    // instead.
    try {
        // Compared with the count at construction, so that a reader made while another exception
        // unwinds still judges its own import. An import cut short by an exception gets no message
        // about missing records.
        const bool wasInterrupted = std::uncaught_exceptions() > m_exceptionsAtStart;
        if (!wasInterrupted && !m_groups.sawSection())
            db::error("No DXF section found: the file is not a DXF drawing in text form\n");
        else if (!wasInterrupted && !m_groups.sawEndOfFile())
            db::error("The DXF file ends before its EOF record\n");

        io::Binder binder;
        binder.searchesOtherLibraries = false;
        binder.limitsReports = false;
        binder.reportUnbound = [](inst& instance) {
            db::errorNoPrompt("Inst master %s is unbound!\n", instance.cellName());
        };
        // Waits until the whole drawing is read, because an insert may name a block that comes
        // after it.
        binder.bind(*m_lib);
        for (cellView* view : m_lib->cellViews())
            view->optimiseTrees();
    } catch (...) {
        io::reportException();
    }
}

void io_DxfIn::processCodeValuePair(unsigned int code, const std::string& value)
{
    // A throw from here ends the stream of `DxfLines`, and `readDxf` throws it again once dxflib
    // has returned.
    m_groups.add(code, value);
}

cellView* io_DxfIn::openNewCell(const std::string& name)
{
    cellView* view = m_lib->dbOpenCellView(name, "layout", 'a');
    if (!view)
        cppThrow("A DXF cell or block needs a name\n");
    view->modDate(db_DateTime());
    view->createDate(view->modDate());
    view->setModified(true);
    return view;
}

// Finds the layer or makes it. A new one takes its colour from the current `attributes`, thus from
// the layer record or entity that names it first; a layer that exists keeps its own.
int io_DxfIn::layerNamed(const std::string& name)
{
    techFile& tech = *m_lib->tech();
    // A drawing's layer called "wire" or "pin" is not the schematic layer of that name, which no stream
    // takes.
    const char* purpose = tech.getLayerNum(name, "drawing") >= Layer::FirstSystem ? "layout" : "drawing";

    int layer = tech.getLayerNum(name, purpose);
    if (layer < 0) {
        layer = tech.createLayer(name, purpose);
        if (layer < 0)
            cppThrow("No layer number is left for DXF layer " + name + "\n");
        Layer& record = tech.editLayer(layer);
        record.color = colorOf(attributes.getColor());
        record.fillType = lyrFillType::Solid;
        record.stippleName = "solid";
    }
    // Applies to layers found as well as made: layer 130 without a pair gets 130/0.
    if (tech.getLayerGDSPair(layer).empty())
        tech.addLayerGDSPair(layer, {static_cast<int16_t>(layer), 0});
    return layer;
}

void io_DxfIn::addLayer(const DL_LayerData& layer)
{
    layerNamed(layer.name);
}

void io_DxfIn::addBlock(const DL_BlockData& block)
{
    // A space block may open a cell that exists already, as after an earlier import into the same
    // library.
    if (!isSpaceBlock(block.name))
        checkIsNew(m_lib, block.name);
    m_view = openNewCell(block.name);
    // `toPoint` subtracts the base point, which so becomes the cell's origin: with base (10, 5),
    // the point (12, 5) lands at (2, 0).
    m_baseX = block.bpx;
    m_baseY = block.bpy;
}

void io_DxfIn::endBlock()
{
    m_view = m_top;
    m_baseX = m_baseY = 0;
}

// At 1000 database units per drawing unit, 2.5 gives 2500.
int io_DxfIn::toLength(double value)
{
    const double units = value * m_lib->dbuPerUU();
    if (!dbFits(units))
        m_rangeErrors(
            [&] { db::error("Coordinate %g in cell %s is out of range!\n", value, m_view->cellName()); });
    return dbRound(units);
}

// Call it only while dxflib delivers the entity, since `m_groups` tells of the record that ended
// last.
io::DxfOcs io_DxfIn::entityOcs()
{
    const io::DxfOcs::Vector& extrusion = m_groups.extrusion();
    const io::DxfOcs ocs(extrusion);
    if (!ocs.isFlat()) {
        m_tiltWarnings([&] {
            db::warn("%s on layer %s in cell %s has the extrusion (%g %g %g), which does not lie along the z "
                     "axis: it is read as it falls on the drawing's plane\n",
                     m_groups.name().c_str(), attributes.getLayer().c_str(), m_view->cellName(), extrusion[0],
                     extrusion[1], extrusion[2]);
        });
    }
    return ocs;
}

int io_DxfIn::quarterTurnsOf(double degrees, const char* kind, const std::string& name)
{
    constexpr double tolerance = 0.0001;
    // `fmod` keeps the sign, so -90 needs the 360 added below to become 270, which is 3 turns.
    double reduced = std::fmod(degrees, 360);
    if (reduced < 0)
        reduced += 360;
    const int turns = dbRound(reduced / 90);
    // 359.99995 rounds to 4 turns, which the remainder brings back to 0.
    if (std::abs(reduced - 90 * turns) <= tolerance)
        return turns % 4;
    db::error("Unsupported orientation %f for %s %s\n", reduced, kind, name.c_str());
    return 0;
}

// DXF turns the grid of an array with the insert's rotation, but not with its mirroring or scale.
Grid io_DxfIn::gridOf(const DL_InsertData& insert, int turns, double rowSpacing)
{
    // A spacing too large to convert is taken to be in database units already.
    const auto toPitch = [this](double spacing) {
        return dbFits(spacing * m_lib->dbuPerUU()) ? toLength(spacing) : dbTruncate(spacing);
    };
    const Grid own = {io::arrayCount(insert.rows, insert.name), io::arrayCount(insert.cols, insert.name),
                      toPitch(rowSpacing), toPitch(insert.colSp)};
    // `turns` lacks the half turn that `addInsert` adds for a negative x scale, since that belongs
    // to the scale and must not turn the grid.
    return own.turned(turns);
}

void io_DxfIn::addInsert(const DL_InsertData& insert)
{
    // Seen from below, the block is mirrored about the axis of its rotation, and its rows run the other way.
    const io::DxfOcs ocs = entityOcs();
    const double mirror = ocs.isMirrored() ? -1 : 1;
    // Seen from below, an angle of 0 becomes 180 and so 2 turns. Together with the negated y scale
    // that takes (x, y) to (-x, y), as the extrusion demands.
    const int turns = quarterTurnsOf(ocs.toWcsAngle(insert.angle), "instance", insert.name);
    double sx = insert.sx;
    double sy = mirror * insert.sy;
    if (sx == 0 || sy == 0) {
        db::error("Instance %s has a scale of 0, which leaves nothing of it; 1 is taken\n",
                  insert.name.c_str());
        // `copysign` keeps the sign of a zero: a y scale of 0 seen from below is -0 here and
        // becomes -1, so the instance is still mirrored.
        sx = sx == 0 ? std::copysign(1.0, sx) : sx;
        sy = sy == 0 ? std::copysign(1.0, sy) : sy;
    }
    // A negative x scale is a mirror about the X axis and half a turn.
    const orient_t orient = makeOrient(turns + (sx < 0 ? 2 : 0), (sx < 0) != (sy < 0));
    // The signs of the scales are already in `orient`, so only the size is passed on.
    const double magnification = std::abs(sx);
    if (magnification != 1.0 || std::abs(sy) != 1.0)
        db::warn("Instance %s with magnification other than 1!\n", insert.name.c_str());

    // The master is given by name alone and need not exist yet; the destructor binds it.
    const MasterName master = {m_lib->libName(), insert.name, "layout"};
    const Point origin = toPoint(ocs, insert.ipx, insert.ipy, insert.ipz);
    if (insert.rows <= 1 && insert.cols <= 1)
        m_view->dbCreateInst(master, origin, orient, magnification);
    else
        m_view->dbCreateArray(master, origin, orient, magnification,
                              gridOf(insert, turns, mirror * insert.rowSp));
}
