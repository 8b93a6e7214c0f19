// The DEF reader's entry, the statements of the header, and the frame around each section.
#include "translators/lefdef/io_DefIn.h"

#include "libcpp/cpp_exception.h"
#include "translators/common/nameList.h"
#include "translators/common/progress.h"
#include "translators/lefdef/io_DefInComp.h"
#include "translators/lefdef/io_DefInNet.h"
#include "translators/lefdef/io_DefInPin.h"
#include "translators/lefdef/io_DefInVia.h"

using namespace LefDefParser;

namespace {

// A value outside this list is reported but, if positive, still used for the scale.
constexpr int legalUnits[] = {100, 200, 400, 800, 1000, 2000, 4000, 8000, 10000, 20000};
constexpr int recordsPerProgressStep = 10000;

struct SectionTraits {
    /// What the records are called; null for a section that is read without messages.
    const char* records;
    // When false, ECO mode still counts the records of the section but does not parse them.
    bool isReadInEco;
    bool processesEvents;
    const char* progressFormat = nullptr;
};

/// In the order of `defiSection`.
constexpr SectionTraits sectionTraits[] = {
    {"vias", false, false},
    {nullptr, true, false},
    {"rules", true, true},
    {"regions", false, false},
    {"components", true, true, "Components: %p%"},
    {"pins", true, true},
    {"blockages", false, true},
    {"special nets", false, true, "Special Nets: %p%"},
    {"nets", false, true, "Nets: %p%"},
    {"groups", false, false},
};

// Without an application window there are no events to serve, so a run without one skips this.
void serveWindow()
{
    if (appWindow())
        io::processEvents();
}

} // namespace

/// What lasts from the start of a section to its end.
struct io_DefIn::Section {
    // The kind indexes the traits table directly, so a new `defiSection` value needs a row at the
    // same place. The record handlers are built anew for each section, and nothing they hold
    // carries over to the next.
    Section(io_DefIn& reader, defiSection kind, int expected)
        : traits(sectionTraits[static_cast<size_t>(kind)]),
          isSkipped(reader.isEcoPlaceMode() && !traits.isReadInEco), expected(expected), components(reader),
          pins(reader), nets(reader), specialNets(reader)
    {}

    const SectionTraits& traits;
    bool isSkipped;
    int expected;
    int64_t read = 0;
    std::optional<io::StatusProgress> progress;

    io_DefInComp components;
    io_DefInPin pins;
    io_DefInNet nets;
    io_DefInSNet specialNets;
};

// Shared by all readers, which is why `parse` sets it back to 1 before each file.
double io_DefIn::m_UnitsScale = 1.0;

io_DefIn::io_DefIn(const char* fileName, cdb::library* library, const char* viewName)
    : io_LefDefBase(fileName, library)
{
    cppCheckPointer(viewName, "viewName");
    m_viewName = viewName;
}

io_DefIn::~io_DefIn() = default;

// A null list keeps the names already set, while an empty one clears them. Quotes are dropped
// before the split, so a quoted "a,b" gives the two names a and b.
void io_DefIn::setViewList(const char* views)
{
    if (!views)
        return;
    std::string unquoted = views;
    std::erase(unquoted, '"');
    m_viewList.clear();
    for (const std::string& name : io::NameList(unquoted.c_str()))
        m_viewList.append(QString::fromLatin1(name.c_str()));
}

void io_DefIn::parse(bool gzip, bool reportMissingPins, bool ecoPlaceMode, bool importSpecial,
                     bool importRegular, bool reportUnplacedComps, const char* viewList, bool genLabels,
                     double labelSize, bool metLayers, bool additionalPurpose, const char* purpose)
{
    m_options = {reportMissingPins, ecoPlaceMode, importSpecial, importRegular,     reportUnplacedComps,
                 genLabels,         labelSize,    metLayers,     additionalPurpose, purpose ? purpose : ""};
    setViewList(viewList);
    // Makes a statement that comes before DESIGN throw, where it would otherwise go to the design
    // of an earlier parse.
    m_design = nullptr;
    m_UnitsScale = 1.0;

    if (!read("DEF", gzip, [this](const Input& input) { return defrRead(input, *this); }))
        return;
    // Still set only if a section never got its end call; its handlers and progress bar go before
    // the components are processed.
    m_section.reset();
    if (ecoPlaceMode)
        processComps();
    serveWindow();
}

// Turns a missing DESIGN into an exception, so callers can use the reference unchecked.
cdb::cellView& io_DefIn::design() const
{
    if (!m_design)
        cppThrow("Statement before DESIGN in DEF!\n");
    return *m_design;
}

cdb::shape& io_DefIn::createShape(const defiPoints& points, int layer) const
{
    // Two points are opposite corners of a rectangle; any other number is taken as the outline of
    // a polygon.
    if (points.size() == 2)
        return *design().dbCreateRect(toDbu(points[0], points[1]), layer);
    std::vector<cdb::Point> vertices;
    for (const defiPoint point : points)
        vertices.push_back(toDbu(point));
    return *design().dbCreatePolygon(vertices, layer);
}

void io_DefIn::warnOfNoWidth(int layer)
{
    // The insertion succeeds only for a layer not yet in the set, so a layer with thousands of
    // such wires is reported once.
    if (m_layersWithoutWidth.insert(layer).second)
        db::warn("Wires on layer %s have no width, and are kept as lines without area\n",
                 tech().getLayerName(layer));
}

void io_DefIn::parseDividerChar(const std::string& character)
{
    library().dividerChar = character;
}

void io_DefIn::parseBusBitChars(const std::string& characters)
{
    library().defBusBitChars = characters;
}

void io_DefIn::parseDesign(const std::string& name)
{
    const char* viewName = m_viewName.c_str();
    // Cleared first, because the view deleted below may be the one it points to.
    m_design = nullptr;
    if (isEcoPlaceMode()) {
        db::infoNoPrompt("Opening cell %s view %s\n", name.c_str(), viewName);
    } else {
        if (library().dbDeleteCellView(name, viewName))
            db::warn("Deleting existing cellView of the same name!\n");
        db::infoNoPrompt("Creating cell %s view %s\n", name.c_str(), viewName);
    }
    // ECO mode opens the existing view and keeps its contents; otherwise the old view is gone by
    // now and a new one is written.
    m_design = library().dbOpenCellView(name, viewName, isEcoPlaceMode() ? 'r' : 'w');
    if (!m_design) {
        cppThrow(cppFormat("Cell %s view %s cannot be opened for %s!\n", name.c_str(), viewName,
                           isEcoPlaceMode() ? "read" : "write"));
    }

    m_design->modDate(db_DateTime());
    if (!isEcoPlaceMode())
        m_design->createDate(m_design->modDate());
    m_design->getView()->kind = cdb::ViewKind::AutoLayout;
    m_design->dbAddProp("def_file", true);
}

void io_DefIn::parseUnits(double units)
{
    if (!m_design)
        db::errorNoPrompt("UNITS before DESIGN in DEF, setting to 1000!\n");
    // No scale can be made of units that are no integer.
    if (!dbFits(units))
        cppThrow(cppFormat("DEF UNITS of %.15g are out of range\n", units));
    const int defUnits = dbTruncate(units);
    if (std::ranges::find(legalUnits, defUnits) == std::end(legalUnits))
        db::errorNoPrompt("Invalid DEF UNITS: %d\n", defUnits);
    // Zero would divide by zero below. It leaves the scale and the library's DEF units as they
    // were.
    if (defUnits <= 0)
        return;

    const int lefUnits = library().lefUnits();
    library().defUnits = defUnits;
    // With 2000 library units and DEF UNITS of 1000 the factor is 2; with 4000 in the DEF it is
    // 0.5.
    m_UnitsScale = double(lefUnits) / defUnits;
    if (lefUnits != defUnits) {
        // Without a LEF that set them, the units that the design is scaled to are the library's own.
        db::warnNoPrompt(
            "DEF UNITS of %d do not match %s units of %d\nA scale factor of %f will be applied\n", defUnits,
            library().hasLefUnits() ? "LEF" : "library", lefUnits, m_UnitsScale);
    }
}

void io_DefIn::parseDesignEnd()
{
    // ECO mode updates the design even when `noOptimise` is set.
    if (!design().noOptimise || isEcoPlaceMode())
        design().update();
}

void io_DefIn::parseSectionStart(defiSection section, int count)
{
    // Called only for its exception when no DESIGN has been read.
    design();
    m_section = std::make_unique<Section>(*this, section, count);
    if (m_section->isSkipped)
        return;
    // Refused before the first record is read; a count equal to the table size is already too
    // many.
    if (section == defiSection::Styles && count >= cdb::style::tableSize)
        cppThrow("Invalid index: Style table size overflow!\n");
    if (m_section->traits.records)
        db::infoNoPrompt("Reading %d %s\n", count, defiSectionStr(section));
    if (const char* format = m_section->traits.progressFormat) {
        // A negative count from the file becomes an empty range.
        m_section->progress.emplace(std::max(count, 0), format).setMaximumHeight(20);
        serveWindow();
    }
}

// Counts a record and tells whether to parse it. Skipped sections are counted too. The count goes
// up before the test for a progress bar, so 25000 nets move the bar at 10000 and 20000.
bool io_DefIn::countRecord()
{
    if (++m_section->read % recordsPerProgressStep == 0 && m_section->progress) {
        m_section->progress->setValue(m_section->read);
        serveWindow();
    }
    return !m_section->isSkipped;
}

void io_DefIn::parseSectionEnd(defiSection section)
{
    // Taking ownership leaves `m_section` null at once, and the handlers and progress bar live
    // until this method returns, after the closing messages.
    const std::unique_ptr<Section> ended = std::move(m_section);
    if (ended->isSkipped || !ended->traits.records)
        return;
    if (ended->read == ended->expected) {
        db::infoNoPrompt("Finished reading %d %s\n", ended->expected, defiSectionStr(section));
    } else {
        // The count is 64 bits wide but printed as an int, hence the clamp.
        db::warnNoPrompt("Number of %s read (%d) does not equal expected (%d)\n", ended->traits.records,
                         dbClamp(ended->read), ended->expected);
    }
    if (ended->traits.processesEvents)
        serveWindow();
}

void io_DefIn::parseVias(const defiVia& record)
{
    // A via handler serves one record, unlike those in `Section`, which see all records of their
    // section.
    if (countRecord())
        io_DefInVia(*this, record).parse();
}

void io_DefIn::parseComponent(const defiComponent& record)
{
    if (countRecord())
        m_section->components.parse(record);
}

void io_DefIn::parsePin(const defiPin& record)
{
    if (countRecord())
        m_section->pins.parse(record);
}

void io_DefIn::parseNet(const defiNet& record)
{
    if (countRecord())
        m_section->nets.parse(record);
}

void io_DefIn::parseSpecialNetWire(const defiNet& piece)
{
    // Pieces are parsed but not counted, since the expected number is one of nets: a net that
    // comes as three pieces and a closing record counts as one.
    if (!m_section->isSkipped)
        m_section->specialNets.parse(piece);
}

void io_DefIn::parseSpecialNet(const defiNet& record)
{
    if (countRecord())
        m_section->specialNets.parse(record);
}
