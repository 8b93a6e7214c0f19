// The EDIF reader: dispatch, the header, libraries and their technology.
#include "translators/edif/io_EdifIn.h"

#include "libcpp/cpp_streamreader.h"
#include "translators/common/binding.h"
#include "translators/edif/reader.h"
#include "translators/edif/solderDots.h"

#include <cmath>

namespace io::edif {
namespace {

// Applies to a library's distance scale when the caller does not ask for the file's own units.
constexpr int defaultUnitsPerInch = 160;

/// The arguments of a form with a blank between each two.
std::string joinedWords(const Item& form)
{
    // `(edifVersion 2 0 0)` gives "2 0 0", and a form without arguments gives an empty string.
    std::string text;
    for (const Item& argument : form.arguments())
        text.append(text.empty() ? "" : " ").append(argument.word());
    return text;
}

// A default object stands for an unusable scale, which `keyScale` recognises by its 0 units.
struct FileUnits {
    /// Database units per user unit, 0 when the scale gives no whole number of them.
    double units = 0;
    int userUnits = micronUnits;
};

/// The user unit in which `count` units measure `metres`. Scales that are a power of ten of 254 count in
/// inches.
FileUnits fileUnits(double count, double metres)
{
    constexpr double metresPerInch = 0.0254;
    constexpr double metresPerMicron = 1e-6;

    // Written as negated comparisons so that a NaN is refused as well as zero and negative values.
    if (!(metres > 0) || !(count > 0))
        return {};
    // For 0.0254 metres this is log10(0.0001) = -4, a whole number, so the scale is in inches, and
    // a count of 160 gives 160 units. For a count of 1 and 1e-9 metres it is about -11.4, so the
    // unit is the micron and the result is 1000 units.
    const double tenths = std::log10(metres / 254);
    const bool isInch = std::abs(tenths - std::round(tenths)) < 1e-9;
    const double units = count * (isInch ? metresPerInch : metresPerMicron) / metres;
    // The tolerance is relative, to absorb rounding at any size. A count of 3 for 2e-6 metres
    // gives 1.5 units per micron, which is not whole, so 0 is returned.
    const bool isWhole = std::abs(units - std::round(units)) < 1e-6 * units;
    return {isWhole ? std::round(units) : 0, isInch ? inchUnits : micronUnits};
}

/// What a colour's components are multiplied by. Writers differ in their range, and are known by the name
/// that they give the design.
int colourScale(std::string_view designName)
{
    return designName == ownDesignName ? 1 : designName == "CADENCE_EDIF" ? 10 : 2;
}

void bindOpenLibraries()
{
    // This takes in all open libraries, not only those that the file has filled, and each of their
    // cell views is marked as modified afterwards.
    std::vector<cdb::library*> libs;
    for (cdb::library* lib : *db::m_libs)
        libs.push_back(lib);
    Binder binder;
    binder.searchesOtherLibraries = false;
    binder.bind(libs);
    for (const cdb::library* lib : libs) {
        for (cdb::cellView* view : lib->cellViews())
            view->setModified(true);
    }
}

} // namespace

void Reader::read(const Item& top)
{
    // The whole tree comes first: it collects the schematics that get solder dots and the counts
    // that are summed up at the end.
    parse(top);
    for (cdb::cellView* schematic : m_schematics)
        addSolderDots(*schematic);
    for (const auto& [lowerCase, unimplemented] : m_unimplemented)
        unimplemented.limit.reportCount("Unimplemented keyword '" + unimplemented.keyword + '\'');
    m_missingMasterLimit.reportCount("Masters not found");
    m_sharedTerminalLimit.reportCount("Terminals on two nets");
}

Reader::Handler Reader::handlerFor(Keyword keyword)
{
    using enum Keyword;
    // clang-format off
    switch (keyword) {
    // A handler is called with its form already unfolded, so it can read the arguments directly.
    case Annotate:           return &Reader::keyAnnotate;
    case Arc:                return &Reader::keyArc;
    case BoundingBox:        return &Reader::keyBoundingBox;
    case Cell:               return &Reader::keyCell;
    case Circle:             return &Reader::keyCircle;
    case Color:              return &Reader::keyColor;
    case Contents:           return &Reader::keyContents;
    case Curve:              return &Reader::keyCurve;
    case Display:            return &Reader::keyDisplay;
    case Dot:                return &Reader::keyDot;
    case Edif:               return &Reader::keyEdif;
    case EdifLevel:          return &Reader::keyEdifLevel;
    case EdifVersion:        return &Reader::keyEdifVersion;
    case External:           return &Reader::keyExternal;
    case Figure:             return &Reader::keyFigure;
    case FigureGroup:        return &Reader::keyFigureGroup;
    case Instance:           return &Reader::keyInstance;
    case Interface:          return &Reader::keyInterface;
    case Justify:            return &Reader::keyJustify;
    case KeywordDisplay:     return &Reader::keyKeywordDisplay;
    case Library:            return &Reader::keyLibrary;
    case Net:                return &Reader::keyNet;
    case Orientation:        return &Reader::keyOrientation;
    case Page:               return &Reader::keyPage;
    case Path: case Wire:    return &Reader::keyPath;
    case Polygon:            return &Reader::keyPolygon;
    case Port:               return &Reader::keyPort;
    case PortImplementation: return &Reader::keyPortImplementation;
    case PortRef:            return &Reader::keyPortRef;
    case Property:           return &Reader::keyProperty;
    case Pt:                 return &Reader::keyPt;
    case Rectangle:          return &Reader::keyRectangle;
    case Scale:              return &Reader::keyScale;
    case Shape:              return &Reader::keyShape;
    case StringDisplay:      return &Reader::keyStringDisplay;
    case TimeStamp:          return &Reader::keyTimeStamp;
    case View:               return &Reader::keyView;
    case ViewType:           return &Reader::keyViewType;
    case Visible:            return &Reader::keyVisible;

    case Array: case Name: case PropertyDisplay: case Rename:
        return &Reader::keyName;

    case CommentGraphics: case ConnectLocation: case Joined: case NumberDefinition: case OpenShape: case Origin:
    case PortList: case Status: case Symbol: case Technology: case Transform: case Written:
        return &Reader::descend;

    // These say nothing that the database holds,
    case Author: case CellType: case Criticality: case DataOrigin: case Design: case KeywordMap: case Owner:
    case PathWidth: case Program: case TextHeight:
    // and these are read by the handler of the form around them.
    case Boolean: case CellRef: case Direction: case E: case FigureGroupOverride: case Float: case InstanceRef:
    case Integer: case LibraryRef: case Member: case Number: case String: case Unit: case ViewRef:
        return &Reader::ignore;

    // These leave the switch and are reported as unimplemented. As there is no default label, a
    // compiler that checks enumerations can point out a new keyword without a case.
    case PointList: case Unknown:
        break;
    }
    // clang-format on
    return &Reader::unimplemented;
}

void Reader::parse(const Item& form)
{
    // Unfolding here spares the handlers from knowing about folded forms. The arguments of an
    // instance or net last only until the next one is unfolded, so a handler that keeps an item
    // for later has to copy it.
    if (form.isForm())
        (this->*handlerFor(form.keyword()))(m_document.unfolded(form));
    else
        db::error("Unexpected '%s' at line %zu\n", form.text().c_str(), m_document.lineOf(form));
}

void Reader::parse(Items forms)
{
    // Handlers may unfold forms during this loop. That does not disturb it, because unfolding
    // writes to a separate array, and forms within an unfolded one are not folded.
    for (const Item& form : forms)
        parse(form);
}

/// Each keyword is reported up to the error limit, and counted.
void Reader::unimplemented(const Item& form)
{
    const std::string keyword = form.text();
    // Spellings that differ only in case share one entry, and the first one met is kept for the
    // summary in `read`.
    Unimplemented& kind = m_unimplemented[cppToLower(keyword)];
    if (kind.keyword.empty())
        kind.keyword = keyword;
    kind.limit([&] { db::warnNoPrompt("Unimplemented keyword '%s'\n", keyword.c_str()); });
}

void Reader::malformed(const Item& form)
{
    // Callers return straight after this, so the arguments that they have not read yet are
    // skipped.
    db::error("Malformed '%s' form at line %zu\n", form.text().c_str(), m_document.lineOf(form));
}

void Reader::keyEdif(const Item& form)
{
    // The name has to be known before the other arguments are parsed, because `keyColor` picks its
    // scale by it and `keyTimeStamp` prints it.
    m_designName = readName(form[0]).text;
    parse(form.arguments(1));
}

void Reader::keyEdifVersion(const Item& form)
{
    // Another version, or none at all, leads to a warning but does not stop the arguments after it
    // from being parsed.
    if (const std::string version = joinedWords(form); version != "2 0 0")
        db::warn("EDIF 2.0.0 only supported, this version is %s\n", version.c_str());
}

void Reader::keyEdifLevel(const Item& form)
{
    if (const std::string level = joinedWords(form); level != "0")
        db::warn("EDIF level 0 only supported, this level is %s\n", level.c_str());
}

void Reader::keyTimeStamp(const Item& form)
{
    // Nothing depends on the date, so one that is cut short is only left unsaid.
    if (!form[5])
        return;
    // Arguments 0 to 2 are the date and 3 to 5 the time, joined as written without padding.
    // Testing the last one is enough, since arguments have no gaps.
    const std::string time = form[3].text() + ':' + form[4].text() + ':' + form[5].text();
    const std::string date = form[0].text() + '/' + form[1].text() + '/' + form[2].text();
    db::info("EDIF %s written %s %s\n", m_designName.c_str(), time.c_str(), date.c_str());
}

void Reader::keyExternal(const Item& form)
{
    // The entry is made before the library is looked up, so the name is recorded even if the
    // library is not found and the rest of the form is skipped.
    LibraryNames& names = define(m_libraries, form[0]);
    if (!db::getLibByName(names.name))
        return db::errorNoPrompt("Failed to find external library %s\n", names.name.c_str());
    // Without a library nothing is made, but the identifiers are learnt.
    const Nested nested(m_in);
    // The whole context is replaced, which leaves `library` null. Handlers such as `keyScale` and
    // `keyColor` test for that and leave the external library's settings alone.
    m_in = {.libraryNames = &names};
    parse(form.arguments(1));
}

void Reader::keyLibrary(const Item& form)
{
    LibraryNames& names = define(m_libraries, form[0]);
    // `libraryNames` is set while any library or external form is being read, so a library nested
    // in one is refused here.
    if (names.name.empty() || m_in.libraryNames)
        return malformed(form);
    const Nested nested(m_in);
    // The contents of "basic", in any case, are read with a null library, as for an external one,
    // so no library is created for it.
    const bool isTheHosts = cppIsEqualNoCase(names.name, "basic");
    m_in = {.library = isTheHosts ? nullptr : db::createLib(names.name), .libraryNames = &names};
    m_filledLibraries.insert(m_in.library);
    parse(form.arguments(1));
}

void Reader::keyScale(const Item& form)
{
    if (!m_in.library || !cppIsEqualNoCase(form.find(Keyword::Unit)[0].word(), "DISTANCE"))
        return;
    // Taking a missing or unreadable number as 0 makes `fileUnits` return 0 units, which the range
    // test below rejects.
    const FileUnits file = m_useFileUnits
                               ? fileUnits(form[0].number().value_or(0), form[1].number().value_or(0))
                               : FileUnits{defaultUnitsPerInch, inchUnits};
    const double units = file.units;
    // The lower bound also catches the 0 of an unusable scale, and the range has to be tested
    // before `dbRound` is applied.
    if (units < 1 || !dbFits(units)) {
        return db::error("Invalid scale at line %zu, library %s keeps its units\n", m_document.lineOf(form),
                         m_in.library->libName());
    }
    // If the library does not accept the resolution, its user unit must stay as it is too, since
    // the two belong together.
    if (!m_in.library->setDbuPerUU(dbRound(units)))
        return;
    m_in.library->metresPerDbu = 1.0;
    m_in.library->userUnits = file.userUnits;
}

void Reader::keyFigureGroup(const Item& form)
{
    if (m_in.library) {
        const std::string& name = define(m_in.libraryNames->figureGroups, form[0]).name;
        // The current layer is left unchanged by a group without a name, and its colour and
        // visibility are not read, so they cannot land on the layer of an earlier group.
        if (name.empty())
            return malformed(form);
        // Figures of the group "instance" are drawn on the layer "device".
        m_layer = m_in.library->tech()->createLayer(name == "instance" ? "device" : name, "drawing");
    }
    // This has to follow the choice of `m_layer`, because the colour and visibility forms within
    // the group change whichever layer is current.
    parse(form.arguments(1));
}

void Reader::keyColor(const Item& form)
{
    // Layers from `FirstSystem` on are not changed by a file.
    if (!m_in.library || m_layer >= cdb::Layer::FirstSystem)
        return;
    if (!form[2])
        return malformed(form);
    const auto component = [&](size_t index) {
        // With a scale of 2, a component of 60 becomes 120, while 150 becomes 300 and is cut to
        // 255. Clamping must come before the conversion to eight bits, which would wrap round. An
        // argument that is no number counts as 0.
        const double value = form[index].number().value_or(0) * colourScale(m_designName);
        return static_cast<uint8_t>(std::clamp(dbRound(value), 0, 255));
    };
    m_in.library->tech()->editLayer(m_layer).color = {component(0), component(1), component(2)};
}

void Reader::keyVisible(const Item& form)
{
    // The same guard as for colours: without a library, or on a system layer, the form has no
    // effect.
    if (m_in.library && m_layer < cdb::Layer::FirstSystem)
        m_in.library->tech()->editLayer(m_layer).visible = isTrue(form[0]);
}

} // namespace io::edif

void io_EdifIn::read(QString fileName, bool useFileUnits)
{
    std::string text = cppStreamReader(fileName.toStdString()).readAll();
    // A gzip file, a netlist or a stream would otherwise be read as far as it looks like one.
    if (!io::edif::beginsWithEdifForm(text))
        return db::error("%s is not an EDIF file\n", qUtf8Printable(fileName));
    // The document takes over the text and has to outlive the reader, whose items point into it.
    io::edif::Document document(std::move(text));
    if (const io::edif::Item* top = document.top()) {
        io::edif::Reader(document, useFileUnits).read(*top);
        // Binding waits until the whole file is read, so that a cell may be used before its
        // definition. After a syntax error neither reading nor binding takes place.
        io::edif::bindOpenLibraries();
    }
}
