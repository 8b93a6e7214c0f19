// The file as a whole: progress, units, layer names, cells, properties and binding.
#include "translators/oasis/io_OasisIn.h"

#include "translators/common/binding.h"
#include "translators/oasis/oasisReaderState.h"

#include <cmath>
#include <utility>

namespace {

// A real number gets six decimals from %f, so 0.5 reads "0.500000". What is neither text nor real
// must be one of the two integer types.
std::string textOf(const oaModalPropList::Value& value)
{
    if (const auto* text = std::get_if<const char*>(&value))
        return *text;
    if (const auto* real = std::get_if<double>(&value))
        return cppFormat("%f", *real);
    return std::holds_alternative<uint64_t>(value) ? std::to_string(std::get<uint64_t>(value))
                                                   : std::to_string(std::get<int64_t>(value));
}

void trace(const char* name, const oaModalPropList& list)
{
    std::string values;
    for (const auto& value : list.values)
        values += textOf(value) + " ";
    db::msgNoPrompt("# Property %s values ( %s ) ignored\n", name, values.c_str());
}

/// What an S_GDS_PROPERTY holds: its last integer and its last string.
struct GdsProperty {
    explicit GdsProperty(const oaModalPropList& list)
    {
        // A number that does not fit an int becomes -1, the same as no number at all. Later values
        // overwrite earlier ones: 5, "a", 7 gives attribute 7 and text "a".
        const auto take = [this](auto number) { attribute = std::in_range<int>(number) ? int(number) : -1; };
        for (const auto& value : list.values) {
            if (const auto* string = std::get_if<const char*>(&value))
                text = *string;
            else if (const auto* whole = std::get_if<uint64_t>(&value))
                take(*whole);
            else if (const auto* withSign = std::get_if<int64_t>(&value))
                take(*withSign);
        }
    }

    int attribute = -1;
    // Borrowed from the property list, so it must not be used after the list is gone.
    const char* text = nullptr;
};

} // namespace

io_OasisIn::io_OasisIn()
{
    oaSetCirclePoints(cdb::ellipse::defaultPoints);
}

io_OasisIn::~io_OasisIn() = default;

void io_OasisIn::setCellMap(const std::list<oasisReadCellMap>* cellMap)
{
    m_cellMap = io::CellMap(cellMap);
}

void io_OasisIn::setXOffSet(int offset)
{
    cppCheckPointer(m_lib, "lib");
    // Widened before the product: an offset of 3000000 user units at 1000 database units each is
    // 3000000000, beyond a 32-bit int. The library must be set before this is called.
    m_offset.x = int64_t(offset) * m_lib->dbuPerUU();
}

void io_OasisIn::setYOffSet(int offset)
{
    cppCheckPointer(m_lib, "lib");
    m_offset.y = int64_t(offset) * m_lib->dbuPerUU();
}

// The pointers lead into m_cellMap's own record, so they hold only until the map is replaced. When
// there is no record, the arguments are left as they were.
bool io_OasisIn::getMapNames(const char* name, const char*& lib, const char*& cell, const char*& view) const
{
    const io::CellMapRecord* record = m_cellMap.find(name);
    if (!record)
        return false;
    lib = record->libName.c_str();
    cell = record->cellName.c_str();
    view = record->viewName.c_str();
    return true;
}

void io_OasisIn::oaStart()
{
    cppCheckPointer(m_lib, "lib");
    // The view name, the cell map and the rule for duplicates are handed to the resolver here, so
    // they have to be set before reading starts. The other handlers use m_state without a test and
    // depend on this one having run first.
    m_state = std::make_unique<State>(io::CellResolver(*m_lib, m_viewName, m_cellMap, m_duplicates, "OASIS"),
                                      oaGetFileSize());
    m_state->progress.addAbortButton("Abort OASIS import", [this] { abort_reading(); });
    oaProgress(0);
}

void io_OasisIn::oaProgress(unsigned bytes)
{
    // The argument is the number of bytes since the last call, not the position in the file.
    m_state->bytesRead += bytes;
    if (m_state->progress.isShown()) {
        m_state->progress.setValue(m_state->bytesRead);
        // Lets the user interface handle its events during the read, among them a press of the
        // abort button.
        io::processEvents();
    }
}

void io_OasisIn::abort_reading()
{
    // Reports once: after the first call the reader is done, and further presses add no message.
    if (!isDone())
        db::warnNoPrompt("Import OASIS aborted!\n");
    oaSetDone(true);
}

void io_OasisIn::oaVersion(const char* version)
{
    db::info("OASIS version %s\n", version);
}

void io_OasisIn::oaUnits(double unitsPerMicron)
{
    const double metres = 1e-6 / unitsPerMicron;
    // Checked before anything is set, so a bad unit leaves the library alone. A unit of 0 makes
    // metres infinite and is turned away here as well; 1000 units per micron give 1e-9 metres.
    if (unitsPerMicron <= 0 || !dbFits(unitsPerMicron) || !std::isfinite(metres)) {
        return db::error("Bad OASIS unit %g, library %s keeps its %d database units per user unit!\n",
                         unitsPerMicron, m_lib->libName(), m_lib->dbuPerUU());
    }
    // A unit that rounds to 0 is raised to 1. If the library refuses the change, the scale makes
    // up for it: with 1000 units in the library and 2000 in the file the factor is 0.5, so 2000
    // file units become 1000.
    if (m_lib->setDbuPerUU(std::max(1, dbRound(unitsPerMicron))))
        m_lib->metresPerDbu = metres;
    else // the file's coordinates come to the units that the library keeps
        m_scale *= m_lib->dbuPerUU() / unitsPerMicron;
}

// Ranges are reported but not expanded: the name goes to the lower bounds, layerA and datatypeA,
// alone.
void io_OasisIn::oaLayerName(const char* name, uint32_t layerA, uint32_t layerB, uint32_t datatypeA,
                             uint32_t datatypeB)
{
    if (!m_readLayers)
        return;
    if (layerA != layerB) {
        db::warnNoPrompt("Layer name %s bounda=%d boundb=%d\n", name, int(layerA), int(layerB));
        db::warnNoPrompt("Only type 3 layernames supported!\n");
    }
    if (datatypeA != datatypeB) {
        db::warnNoPrompt("Datatype name %s bounda=%d boundb=%d\n", name, int(datatypeA), int(datatypeB));
        db::warnNoPrompt("Only type 3 datatypes supported!\n");
    }
    cdb::techFile& tech = *m_lib->tech();
    tech.addLayerGDSPair(tech.createLayer(name, "drawing"), {int16_t(layerA), int16_t(datatypeA)});
}

/// The result holds until the next call.
const std::string& io_OasisIn::inCase(const char* name)
{
    if (m_nameCase == io::NameCase::Upper)
        return m_state->name = cppToUpper(name);
    if (m_nameCase == io::NameCase::Lower)
        return m_state->name = cppToLower(name);
    return m_state->name = name;
}

const std::string& io_OasisIn::cellNamed(const char* name)
{
    // The resolver gets the file's own spelling along with the one in the wanted case.
    return m_state->cells.cellNameOf(name, inCase(name));
}

void io_OasisIn::oaBeginCell(const char* name)
{
    const cdb::Date now = db_DateTime();
    const io::CellResolver::Opened opened = m_state->cells.open(cellNamed(name), now, now);
    // Set for a cell that the resolver ignores or could not open. Its view and last object are
    // then null, and oaProperty passes over its properties.
    m_state->isSkipping = opened.isIgnored || !opened.view;
    m_state->lastObject = m_state->view = m_state->isSkipping ? nullptr : opened.view;
    // Clears the placement that the cell before has left.
    m_state->placement = {};
    // The map may send this cell to a library with another technology.
    m_state->pair.reset();
    if (m_reportCells && m_state->view)
        db::infoNoPrompt("Reading cell %s\n", m_state->view->cellName());
}

void io_OasisIn::oaProperty(const char* name, const oaModalPropList& values, bool /*standard*/)
{
    if (m_state->isSkipping)
        return;
    if (isVerbose() && !cppIsEqual(name, "S_CELL_OFFSET"))
        trace(name, values);

    // Skipped cells have returned above, so a null view here means that no cell has begun and the
    // property belongs to the file.
    if (!m_state->view) {
        if (const char* topCell = values.getStringProp("S_TOP_CELL"))
            m_topCell = topCell;
    } else if (m_state->lastObject && cppIsEqual(name, "S_GDS_PROPERTY")) {
        // Needs an object to attach to; a property without text is dropped. The three attribute
        // numbers in the settings decide whether it names a net, a device or an instance.
        const GdsProperty property(values);
        const io::NameAttributes attributes{m_netAttr, m_devAttr, m_instAttr};
        if (property.text)
            attributes.apply(*m_state->view, *m_state->lastObject, property.attribute, property.text);
    }
}

void io_OasisIn::oaInfo(const char* message)
{
    if (message)
        db::infoNoPrompt("%s", message);
}

void io_OasisIn::oaWarn(const char* message)
{
    if (message)
        db::warnNoPrompt("%s", message);
}

void io_OasisIn::oaError(const char* message)
{
    if (message)
        db::errorNoPrompt("%s", message);
}

void io_OasisIn::oaEnd()
{
    db::info("Finished reading, elapsed time = %fs\n", db::getElapsed());
    db::info("Optimising...\n");
    io::processEvents();

    // Collected before binding, so the list holds the views with instances that were modified up
    // to this point. The cell map can spread cells over several libraries, so all that the
    // resolver knows are searched.
    std::vector<cdb::cellView*> parents;
    for (const cdb::library* lib : m_state->cells.libraries()) {
        std::ranges::copy_if(lib->cellViews(), std::back_inserter(parents), [](const cdb::cellView* view) {
            return view->isModified() && view->getNumInsts() > 0;
        });
    }
    io::Binder binder;
    binder.reportUnbound = [](const cdb::inst& instance) {
        db::warnNoPrompt("Instance master %s is unbound!\n", instance.cellName());
    };
    binder.bind(m_state->cells.libraries());
    // Runs after binding, when the instances have been given their masters where these were found.
    for (cdb::cellView* view : parents)
        view->optimiseTrees();
}
