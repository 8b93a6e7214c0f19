// The choice of cells, the name tables and the order of the file.
#include "translators/oasis/oasisWriter.h"

#include "libcdb/hierarchy.h"
#include "translators/common/progress.h"

#include <cmath>

namespace io::oasis {
namespace {

constexpr const char* standardProperties[] = {"S_TOP_CELL", "S_BOUNDING_BOX", "S_CELL_OFFSET",
                                              "S_GDS_PROPERTY"};

/// Database units per micron. That is the library's count per user unit unless the user unit is another, or
/// the count had to be rounded.
double unitOf(const cdb::library& lib)
{
    const double perMicron = 1e-6 / lib.metresPerDbu;
    const bool differs = std::abs(perMicron / lib.dbuPerUU() - 1) > 1e-9;
    return differs && std::isfinite(perMicron) && perMicron > 0 ? perMicron : lib.dbuPerUU();
}

} // namespace

Writer::Writer(oaWrite& out, const WriteOptions& options)
    : m_out(out), m_options(options), m_lib(*options.lib)
{}

void Writer::write()
{
    selectCells();
    // A file without a cell would replace one that has them. Unclosed, the new file is removed, and the file
    // that was there stays.
    if (m_queue.empty())
        return reportNoCellToWrite(m_lib, m_options.views, m_options.cells, m_options.allCells);
    collectTexts();
    for (const char* name : standardProperties)
        m_propNames.numberOf(name);
    if (m_out.isStrict())
        db::infoNoPrompt("OASIS file is using strict mode\n");
    if (m_options.cBlock)
        db::infoNoPrompt("OASIS file is using CBLOCK compression\n");

    m_out.oaWriteHeader();
    m_out.oaWriteStartRecord(unitOf(m_lib));
    // Via cells and missing cells come to light only as the cells are written. In strict mode a table is one
    // piece, so all names wait for theirs.
    if (!m_out.isStrict())
        writeNames();
    writeCells();
    writeNames();
    m_out.oaWriteEndRecord();
    m_unmappedShapes.reportCount("Shapes without an OASIS mapping");
    reportMissingCells();
}

// Cells

/// The views of `cell`, which may be null, that the view list names, in its order.
std::vector<cdb::cellView*> Writer::listedViews(const cdb::cell* cell) const
{
    std::vector<cdb::cellView*> views;
    for (const std::string& name : m_options.views) {
        if (cdb::cellView* view = cell ? cell->dbFindCellViewByView(name) : nullptr)
            views.push_back(view);
    }
    return views;
}

/// The names of the cell list and, if they are wanted, those of the cells below.
cppStringSet Writer::namedCells() const
{
    cppStringSet names(m_options.cells.begin(), m_options.cells.end());
    for (const std::string& name : m_options.cells) {
        if (listedViews(m_lib.dbFindCellByName(name)).empty())
            db::error("Can't find cell %s with a view in viewlist '%s'\n", name.c_str(),
                      m_options.views.joined().c_str());
    }
    if (!m_options.outputChildCells)
        return names;

    // The view that is written for a child need not be the one that is placed, so both are walked.
    std::vector<std::string> pending(m_options.cells.begin(), m_options.cells.end());
    cdb::hierarchyWalk walk;
    walk.descend = [&](const cdb::inst& instance) {
        if (!names.contains(std::string_view(instance.cellName())))
            names.insert(pending.emplace_back(instance.cellName()));
        return m_lib.dbFindCellViewByName(instance.cellName(), instance.viewName());
    };
    while (!pending.empty()) {
        const cdb::cell* cell = m_lib.dbFindCellByName(pending.back());
        pending.pop_back();
        for (cdb::cellView* view : listedViews(cell))
            walk.from(*view);
    }
    return names;
}

void Writer::selectCells()
{
    const cppStringSet names = m_options.allCells ? cppStringSet() : namedCells();
    for (const cdb::cell* cell : m_lib.cells()) {
        if (!m_options.allCells && !names.contains(std::string_view(cell->name())))
            continue;
        const std::vector<cdb::cellView*> views = listedViews(cell);
        // Only a cell that was asked for is worth a word; the others, such as cells of netlists alone, simply
        // have nothing to write.
        if (views.empty() && !m_options.allCells) {
            db::infoNoPrompt("Skip writing cell %s as no valid view found in viewlist \"", cell->name());
            db::msgNoPrompt("%s\"\n", m_options.views.joined().c_str());
        }
        // A later view is written only where the map gives it a name of its own.
        cppStringSet taken;
        for (const cdb::cellView* view : views) {
            if (taken.emplace(m_options.cellMap.nameInFile(*view)).second)
                define(*view);
        }
    }
}

uint32_t Writer::numberOfCell(std::string_view name)
{
    const uint32_t number = m_cellNames.numberOf(name);
    m_cells.resize(m_cellNames.size());
    return number;
}

/// Sees to it that `view` is written, once, and returns its reference number.
uint32_t Writer::define(const cdb::cellView& view)
{
    const uint32_t number = numberOfCell(m_options.cellMap.nameInFile(view));
    const cdb::cellView*& holder = m_cells[number].view;
    if (!holder) {
        holder = &view;
        m_queue.push_back(number);
    } else if (holder != &view) {
        db::error(
            "Cell name %s is taken by cell %s view %s, cell %s view %s skipped! Rename it in the cell map.\n",
            m_cellNames[number].c_str(), holder->cellName(), holder->viewName(), view.cellName(),
            view.viewName());
    }
    return number;
}

template <class WriteRecords>
void Writer::writeBlock(WriteRecords writeRecords)
{
    if (m_options.cBlock)
        m_out.oaStartCBlock();
    writeRecords();
    if (m_options.cBlock)
        m_out.oaEndCBlock();
}

void Writer::writeCells()
{
    const size_t selected = m_queue.size();
    for (size_t i = 0; i < m_queue.size(); ++i) {
        processEvents();
        m_isInViaCells = i >= selected;
        const uint32_t number = m_queue[i];
        const cdb::cellView& view = *m_cells[number].view;
        if (m_options.reportCells && !m_isInViaCells)
            db::infoNoPrompt("Writing cell %s view %s\n", view.cellName(), view.viewName());
        m_cells[number].offset = m_out.oaOffset();
        m_cells[number].isViaCell = m_isInViaCells;
        m_out.oaWriteCellRecord(number);
        writeBlock([&] { writeCellData(view); });
    }
}

void Writer::reportMissingCells() const
{
    WarningLimit warnings(WarningLimit::NoticeReplacesLast);
    for (uint32_t number = 0; number < m_cells.size(); ++number) {
        if (!m_cells[number].view)
            warnings([&] { db::warn("Referenced cell %s not found!\n", m_cellNames[number].c_str()); });
    }
}

// Name tables

void Writer::collectTexts()
{
    for (const cdb::cellView* view : m_lib.cellViews()) {
        if (!m_options.views.contains(view->viewName()))
            continue;
        for (const cdb::lpp* layer : view->getLppList()) {
            if (!layer->hasLabels())
                continue;
            for (const cdb::shape* shape : view->shapes(layer->layer())) {
                if (shape->kind() == cdb::ObjKind::Label)
                    m_texts.numberOf(static_cast<const cdb::label*>(shape)->theLabel());
            }
        }
    }
}

/// Gives each name of `table` that has no record yet to `writeRecord`, with its number.
template <class WriteRecord>
void Writer::writeTable(NameTable& table, uint64_t& offset, WriteRecord writeRecord)
{
    const uint64_t start = m_out.oaOffset();
    writeBlock([&] {
        for (; table.written < table.size(); ++table.written)
            writeRecord(table[table.written], table.written);
    });
    if (m_out.isStrict() && m_out.oaOffset() > start)
        offset = start;
}

void Writer::writeNames()
{
    oaWrite::TableOffsets& offsets = m_out.tableOffsets;
    writeTable(m_propNames, offsets.propNames, [this](const std::string& name, uint32_t number) {
        m_out.oaWritePropRefRecord(name, number);
    });
    writeTable(m_cellNames, offsets.cellNames, [this](const std::string& name, uint32_t number) {
        using Info = oaPropertyInfo;
        checkCharacters("Cell name", name, '!');
        m_out.oaWriteCellRefRecord(name, number);
        if (m_out.isStrict() && m_options.cellOffsets) {
            m_out.oaWritePropertyRecord(Info::OneValue | Info::Name | Info::ByNumber | Info::Standard,
                                        m_propNames.numberOf("S_CELL_OFFSET"), offsetOf(number));
        }
    });
    writeTable(m_texts, offsets.textStrings, [this](const std::string& text, uint32_t number) {
        checkCharacters("Text", text, ' ');
        m_out.oaWriteTextRefRecord(text, number);
    });
    if (m_options.layerNames)
        writeLayerNames();
}

/// Where the CELL record of a cell name stands; 0 for a cell that is not written.
uint64_t Writer::offsetOf(uint32_t number) const
{
    const Cell& cell = m_cells[number];
    // The header comes first, so no CELL record stands at 0. A name that promised an offset it could not keep
    // would send a reader to the wrong cell.
    if (cell.view && cell.offset == 0) {
        db::error("Failed to find offset for %s %s ref %d\n", cell.isViaCell ? "via" : "cell",
                  m_cellNames[number].c_str(), int(number));
        cppThrow("Hit unreachable code! ");
    }
    return cell.offset;
}

void Writer::writeLayerNames()
{
    for (int layer = 0; layer < tech().numLayers(); ++layer) {
        if (tech().layerTable(layer).defined)
            m_layerNames.numberOf(tech().getLayerName(layer));
    }
    // Every technology has this layer, so it is no fault when one leaves it unmapped.
    if (!tech().getLayerGDSPair(cdb::Layer::Boundaries).empty())
        m_layerNames.numberOf(tech().getLayerName(cdb::Layer::Boundaries));

    writeTable(m_layerNames, m_out.tableOffsets.layerNames, [this](const std::string& name, uint32_t) {
        const Pairs pairs = tech().getLayerGDSPair(tech().getLayerNum(name, "drawing"));
        if (pairs.empty())
            return db::error("No OASIS mapping for layer %s drawing\n", name.c_str());
        checkCharacters("Layer name", name, '!');
        for (const cdb::GdsPair pair : pairs)
            m_out.oaWriteLayer(name, uint16_t(pair.layer), uint16_t(pair.datatype));
    });
}

/// The format allows printable ASCII only, and no blank in a name. Changing a name would be the greater harm.
void Writer::checkCharacters(const char* kind, const std::string& text, char lowest)
{
    if (std::ranges::any_of(text, [lowest](char c) { return c < lowest || c > '~'; })) {
        m_characterWarnings([&] {
            db::warnNoPrompt("%s '%s' has characters that OASIS does not allow\n", kind, text.c_str());
        });
    }
}

} // namespace io::oasis
