// The library, its structures, and the references and properties in them.
#include "translators/gds/gdsWriter.h"

#include "libcpp/cpp_exception.h"
#include "translators/common/progress.h"
#include "translators/gds/gdsSelection.h"

#include <cstring>

namespace io::gds {
namespace {

constexpr int streamVersion = 6;
/// A stream is a whole number of tape blocks.
constexpr size_t blockSize = 2048;
// The size above which writePCellBlock warns about a block of PCell properties. The block is
// written all the same, so this is a threshold for the message and not a cut.
constexpr size_t longestPropertyList = 512;
/// The counts of COLROW are signed.
constexpr int largestCount = INT16_MAX;

using PCellProperty = std::pair<PCellAttribute, std::string>;

// The type of the property must agree with what its value holds, since std::get throws
// std::bad_variant_access otherwise. Numbers go through %g and keep six significant digits:
// 1234567.0 becomes 1.23457e+06.
PCellProperty typedValue(const cdb::dbProp& property)
{
    switch (property.type()) {
    case cdb::PropType::Bool:
        return {PCellAttribute::Bool, std::get<bool>(property.value) ? "1" : "0"};
    case cdb::PropType::Int:
        return {PCellAttribute::Int, std::to_string(std::get<int>(property.value))};
    case cdb::PropType::Number:
        return {PCellAttribute::Number, cppFormat("%g", std::get<double>(property.value))};
    case cdb::PropType::Choice:
        return {PCellAttribute::Choice, std::get<std::string>(property.value)};
    case cdb::PropType::String:
        // Leaves the switch for the return below it, which takes the value as a string just as a
        // choice does, but marks it as String.
        break;
    }
    return {PCellAttribute::String, std::get<std::string>(property.value)};
}

// The order is what ties the entries together: each Name is followed directly by its value. A
// submaster with two properties gives five entries, its own name and two pairs. A view that is
// neither kind of master gives an empty block, for which nothing is written.
std::vector<PCellProperty> pcellBlock(const cdb::cellView& view)
{
    // Called only behind the test of the master's kind, so that an ordinary view gives no message.
    // A name of 126 characters passes and one of 127 does not.
    const auto nameFits = [&](const char* kind) {
        const bool fits = view.pcell.name.size() <= longestPropertyValue;
        if (!fits)
            db::errorNoPrompt("%s name %s > 126 chars! PCell property info will not be written.\n", kind,
                              view.cellName());
        return fits;
    };

    std::vector<PCellProperty> block;
    if (view.pcell.isSuperMaster && nameFits("PCell"))
        block.emplace_back(PCellAttribute::SuperMaster, view.pcell.name);
    // The name governs the whole list: if it does not fit, the properties of the submaster are
    // left out with it.
    if (view.pcell.isSubMaster && nameFits("PCell submaster")) {
        block.emplace_back(PCellAttribute::SubMaster, view.pcell.name);
        for (const cdb::dbProp& property : view.dbGetPropList()) {
            block.emplace_back(PCellAttribute::Name, property.name);
            block.push_back(typedValue(property));
        }
    }
    return block;
}

/// Whether any of `views` has a shape or via on one of the `nets`.
bool hasNetShapes(std::span<cdb::cellView* const> views, const NameList& nets)
{
    return std::ranges::any_of(views, [&](const cdb::cellView* view) {
        return std::ranges::any_of(nets, [&](const std::string& name) {
            // Nets are looked up by name in each view. One that exists in a view but has no shapes
            // there does not count.
            const cdb::net* net = view->dbFindNetByName(name);
            return net && !net->shapes().empty();
        });
    });
}

} // namespace

// All that can call the write off is tested before the first record, so that the stream can still
// be discarded. After that come the header, the structures in the order of the selection, and the
// end of the library.
void Writer::write()
{
    // This also enters the via cells in m_viaCells, so it has to run before their set is built
    // below.
    const std::vector<cdb::cellView*> structures = selectStructures(m_lib, m_options, m_viaCells);
    // A file without a cell, or without a shape of the nets asked for, would replace one that has them.
    if (structures.empty()) {
        m_stream.discard();
        return reportNoCellToWrite(m_lib, m_options.views, m_options.cells, m_options.allCells);
    }
    if (m_options.nets && !hasNetShapes(structures, *m_options.nets)) {
        m_stream.discard();
        return db::error("No cell written has a shape or via on the nets '%s'; nothing is written, and the "
                         "file is left as it was\n",
                         m_options.nets->joined().c_str());
    }
    writeHeader();
    // Tells writeCellView which structures are via cells, whose shapes are on no net and must pass
    // the net filter.
    const std::unordered_set<cdb::cellView*> viaCells(m_viaCells.used().begin(), m_viaCells.used().end());
    for (cdb::cellView* view : structures) {
        processEvents();
        if (m_options.reportCells)
            db::infoNoPrompt("Writing cell %s view %s\n", view->cellName(), view->viewName());
        writeCellView(*view, viaCells.contains(view));
    }
    writeEndLib();
}

// The format wants these four records in this order, ahead of the first structure.
void Writer::writeHeader()
{
    m_records.writeShort(Record::Header, streamVersion);
    m_records.writeDates(Record::BgnLib, m_lib.createDate, db_DateTime());
    m_records.writeString(Record::LibName, m_lib.libName());
    // The size of a database unit in user units, then in metres. With 1000 units to a user unit
    // and 1e-9 metres to a unit, these are 0.001 and 1e-9.
    m_records.writeReals(Record::Units, {1.0 / m_lib.dbuPerUU(), m_lib.metresPerDbu});
}

void Writer::writeEndLib()
{
    m_records.write(Record::EndLib);
    // Zeros fill the last block: a stream that ends at byte 5000 gets 1144 of them and ends at
    // 6144. A compressed stream is not padded.
    while (!m_options.gzip && m_stream.position() % blockSize != 0)
        m_stream.putc(0);
}

// Text of exactly maxDataSize passes. Callers leave out what the text belongs to when this is
// false, so it is asked before the first record of a structure or reference is written.
bool Writer::fitsRecord(std::string_view text, const char* kind) const
{
    if (text.size() > maxDataSize)
        db::errorNoPrompt("%s %.40s... of %zu chars skipped! GDS2 Limit is %zu chars!\n", kind, text.data(),
                          text.size(), maxDataSize);
    return text.size() <= maxDataSize;
}

void Writer::writeCellView(cdb::cellView& view, bool isViaCell)
{
    // Set before anything else, because tech(), layerName() and the messages about instances and
    // arrays all read the view from here.
    m_view = &view;
    const char* name = m_options.cellMap.nameInFile(view);
    // A structure whose name does not fit is left out whole. References to it are left out by the
    // same test on the same name, so none is left pointing at nothing.
    if (!fitsRecord(name, "Structure"))
        return;
    m_records.writeDates(Record::BgnStr, view.createDate(), db_DateTime());
    m_records.writeString(Record::StrName, name);
    for (const cdb::lpp* layer : view.getLppList()) {
        if (!m_options.layers.passes(tech(), layer->layer()))
            continue;
        // Placements are written from here; writeShapes returns at once for this layer.
        if (layer->layer() == cdb::Layer::Instances)
            writeInstances();
        writeShapes(*layer, isViaCell);
    }
    if (m_options.pcellProperties)
        writePCellBlock();
    m_records.write(Record::EndStr);
}

// References

void Writer::gdsWriteInst(const cdb::inst& instance, const cdb::cellView& master)
{
    // MYR90 is the last orientation that is accepted. Anything beyond it ends the write with an
    // exception, while encodeQuietly only declines it, so that the exception comes from this
    // thread.
    if (instance.orient() > MYR90)
        cppThrow("Index out of range: instance orient\n");
    const Placement placement{structureOf(instance, master), instance.orient(), instance.magnification()};
    if (!fitsRecord(placement.structure, "Inst of"))
        return;
    if (instance.kind() == cdb::ObjKind::Array)
        return writeArray(instance, placement);
    // The stored start can be copied straight to the stream, which is also the one that m_records
    // writes to. The magnification is no part of its key, so a scaled placement must have its
    // start encoded afresh.
    if (placement.magnification == 1)
        m_stream.write(srefStart(master, placement));
    else
        beginReference(m_records, Record::Sref, placement);
    m_records.writePoint(instance.origin());
    endReference(m_records, instance, m_options);
}

// Runs on several threads at once, so it is static and keeps clear of m_lastMaster and
// m_srefStarts, which gdsWriteInst changes as it goes.
bool Writer::encodeQuietly(BasicRecordWriter<EncodedRecords>& records, const cdb::inst& instance,
                           const WriteOptions& options)
{
    const Placement placement{options.cellMap.nameInFile(instance), instance.orient(),
                              instance.magnification()};
    const bool namesFit = placement.structure.size() <= maxDataSize &&
                          (!options.instAttr || std::strlen(instance.name()) <= longestPropertyValue);
    // All of this is tested before the first record, since a caller that gets false counts on
    // nothing having been written.
    if (!namesFit || instance.orient() > MYR90 || !holdsReal(placement.magnification))
        return false;
    if (instance.kind() == cdb::ObjKind::Array) {
        const cdb::Grid& grid = instance.grid();
        // An array that would have to be split needs a message and is declined. One that fits a
        // record starts at row 0 and column 0.
        return std::max(grid.rows, grid.columns) <= largestCount &&
               encodeAref(records, instance, placement, 0, 0, options);
    }
    beginReference(records, Record::Sref, placement);
    records.writePoint(instance.origin());
    endReference(records, instance, options);
    return true;
}

std::string_view Writer::srefStart(const cdb::cellView& master, const Placement& placement)
{
    const MasterTurned key{&master, placement.orient};
    // The pointer is null until the first start has been encoded, and the key means nothing before
    // that.
    if (m_lastSrefStart && key == m_lastSrefKey)
        return m_lastSrefStart->bytes();
    EncodedRecords& start = m_srefStarts[key];
    // An entry without bytes has just been made by the lookup. A thousand placements of a master
    // in two orientations encode two starts.
    if (start.bytes().empty()) {
        BasicRecordWriter<EncodedRecords> records(start);
        beginReference(records, Record::Sref, placement);
    }
    m_lastSrefKey = key;
    // The address stays good while the map grows, since std::unordered_map does not move its
    // elements when it rehashes.
    m_lastSrefStart = &start;
    return start.bytes();
}

std::string_view Writer::structureOf(const cdb::inst& instance, const cdb::cellView& master)
{
    // The master has the names of the instance.
    if (&master != m_lastMaster.view)
        m_lastMaster = {&master, m_options.cellMap.nameInFile(instance)};
    return m_lastMaster.structure;
}

void Writer::writeArray(const cdb::inst& array, const Placement& placement)
{
    const cdb::Grid& grid = array.grid();
    if (std::max(grid.rows, grid.columns) > largestCount) {
        db::warnNoPrompt("Splitting array %s with %d columns and %d rows in cell %s\n", array.name(),
                         grid.columns, grid.rows, m_view->cellName());
    }
    // An array of 40000 columns and 10 rows becomes two AREFs, one of 32767 columns from column 0
    // and one of 7233 from column 32767.
    for (int row = 0; row < grid.rows; row += largestCount) {
        for (int column = 0; column < grid.columns; column += largestCount)
            writeAref(array, placement, row, column);
    }
}

void Writer::writeAref(const cdb::inst& array, const Placement& placement, int firstRow, int firstColumn)
{
    if (!encodeAref(m_records, array, placement, firstRow, firstColumn, m_options)) {
        db::errorNoPrompt("Array %s in cell %s exceeds the coordinate range, skipped.\n", array.name(),
                          m_view->cellName());
    }
}

template <class Output>
bool Writer::encodeAref(BasicRecordWriter<Output>& records, const cdb::inst& array,
                        const Placement& placement, int firstRow, int firstColumn,
                        const WriteOptions& options)
{
    const cdb::Grid& grid = array.grid();
    int columns = std::min(grid.columns - firstColumn, largestCount);
    int rows = std::min(grid.rows - firstRow, largestCount);
    // Reckoned in double, since a pitch of 1000000 times 32767 columns is already beyond a 32-bit
    // integer.
    const auto xOf = [&](int column) { return array.origin().x + double(grid.columnPitch) * column; };
    const auto yOf = [&](int row) { return array.origin().y + double(grid.rowPitch) * row; };
    // Testing the far ends is enough: the first column and row of the piece lie between the
    // array's origin and them.
    if (!dbFits(xOf(firstColumn + columns)) || !dbFits(yOf(firstRow + rows)))
        return false;

    // The format takes the first origin, then that origin moved by all columns, then by all rows.
    // For 3 columns at 100 and 2 rows at 50 from (0, 0) these are (0, 0), (300, 0) and (0, 100).
    cdb::Point points[] = {{xOf(firstColumn), yOf(firstRow)},
                           {xOf(firstColumn + columns), yOf(firstRow)},
                           {xOf(firstColumn), yOf(firstRow + rows)}};
    // The format's columns and rows turn with the array.
    if (quarterTurns(array.orient()) % 2 != 0) {
        // The counts and the points must change places together. Turned by 90 degrees, the array
        // of 3 columns and 2 rows is written as 2 columns and 3 rows, with (0, 100) ahead of (300,
        // 0).
        std::swap(columns, rows);
        std::swap(points[1], points[2]);
    }
    beginReference(records, Record::Aref, placement);
    records.writeColRow(columns, rows);
    records.writePoints(points);
    endReference(records, array, options);
    return true;
}

void Writer::gdsWriteViaInst(const cdb::viaInst& via)
{
    if (!m_options.viasAsCells)
        return writeFlatVia(via);
    const char* structure = m_options.cellMap.nameInFile(m_viaCells.cellOf(*via.getVia(), *m_view->lib()));
    if (!fitsRecord(structure, "Inst of"))
        return;
    beginReference(m_records, Record::Sref, {structure, via.orient(), 1});
    m_records.writePoint(via.origin());
    // The names are I0, I1 and so on. The count runs on from one structure to the next, so no two
    // vias of a file share a name.
    if (m_options.instAttr)
        writeProperty(m_records, *m_options.instAttr, "I" + std::to_string(m_viasWritten++));
    m_records.write(Record::EndEl);
}

// The via's boxes are brought into the coordinates of the cell and written as boundaries in place
// of a reference. No shape is passed with them, so they carry no net or device name.
void Writer::writeFlatVia(const cdb::viaInst& via)
{
    for (const cdb::viaLayer& part : via.getVia()->layers()) {
        if (m_options.layers.passes(tech(), part.layer) || tech().layerTable(part.layer).visible)
            m_shapes.box(nullptr, via.getTransform().transformRect(part.box), pairsOf(part.layer));
    }
}

// Leaves the element open. The caller adds the coordinates, for an AREF after its COLROW, and then
// calls endReference or writes ENDEL itself.
template <class Output>
void Writer::beginReference(BasicRecordWriter<Output>& records, Record type, const Placement& placement)
{
    records.write(type);
    records.writeString(Record::Sname, placement.structure);
    records.writeTransform(placement.orient, placement.magnification);
}

template <class Output>
void Writer::endReference(BasicRecordWriter<Output>& records, const cdb::inst& instance,
                          const WriteOptions& options)
{
    if (options.instAttr)
        writeName(records, *options.instAttr, instance.name(), "inst");
    records.write(Record::EndEl);
}

// Properties

void Writer::writePCellBlock()
{
    const std::vector<PCellProperty> block = pcellBlock(*m_view);
    size_t length = 0;
    // Each value is tested before the first is written, so that the block is either whole or
    // absent.
    for (const auto& [attribute, value] : block) {
        if (!fitsRecord(value, "PCell with property"))
            return;
        // Each value counts two more than its characters: ten values of 50 characters come to 520
        // and are warned about.
        length += value.size() + 2;
    }
    for (const auto& [attribute, value] : block)
        writeProperty(m_records, int(attribute), value);
    if (length > longestPropertyList)
        db::warnNoPrompt("PCell property info for %s > 512 chars (%zu), illegal GDS2 written!\n",
                         m_view->cellName(), length);
}

} // namespace io::gds
