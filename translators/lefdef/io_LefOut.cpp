/*
 * Writes a library as LEF text: a header with the units, then the layers, vias and rules, the
 * sites and the macros. writeLef drives the other writers in that order, and they all append to
 * the one stream that the constructor opened. Distances pass through microns() on their way out.
 * The block writers count in m_entries, and writeLef uses that count to choose between closing the
 * file and discarding it. The destructor closes the stream unless an exception is passing through.
 */
#include "translators/lefdef/io_LefOut.h"

#include "libcpp/cpp_exception.h"
#include "translators/common/nameList.h"
#include "translators/lefdef/textFile.h"

namespace {

/// Enough for the finest grid that LEF knows, and for any other to be rounded back to.
constexpr int maxDecimals = 10;

// Null means that the layer gets no LAYER block: writeTechnology uses this as its filter. A type
// that is given a word here will therefore be written too.
const char* layerTypeWord(lyrType type)
{
    switch (type) {
    case lyrType::Routing:
        return "ROUTING";
    case lyrType::Cut:
        return "CUT";
    case lyrType::Masterslice:
        return "MASTERSLICE";
    case lyrType::Overlap:
        return "OVERLAP";
    default:
        return nullptr;
    }
}

/// Those of `shapes` for which LEF has a statement.
template <class Range>
std::vector<const cdb::shape*> writableShapes(const Range& shapes)
{
    using enum cdb::ObjKind;
    std::vector<const cdb::shape*> writable;
    for (const cdb::shape* shape : shapes) {
        const cdb::ObjKind kind = shape->kind();
        // writeShapes relies on this list: what is neither a rectangle nor a polygon it casts to a
        // path. A kind added here needs a branch there as well.
        if (kind == Rectangle || kind == Polygon || kind == Path || kind == HSeg || kind == VSeg)
            writable.push_back(shape);
    }
    return writable;
}

cdb::Rect outlineOf(const cdb::cellView& view)
{
    const cdb::Rect boundary = view.getBoundary();
    // A view without a boundary gets SIZE 0.000 BY 0.000 and a lower left at zero, so no null
    // rectangle reaches the arithmetic.
    return boundary.isNull() ? cdb::Rect(0, 0, 0, 0) : boundary;
}

} // namespace

io_LefOut::io_LefOut(cdb::library* library, const char* fileName, const char* cellName, const char* viewName)
    : m_library(library)
{
    cppCheckPointer(library, "library");
    cppCheckPointer(fileName, "fileName");
    cppCheckPointer(cellName, "cellName");
    cppCheckPointer(viewName, "viewName");
    // May be null when there is no such view; writeLef then falls back to the "abstract" views.
    m_view = library->dbOpenCellView(cellName, viewName, 'r');
    m_fileName = fileName;
    m_out = std::make_unique<cppStreamWriter>(fileName);
}

void io_LefOut::gzip(bool on)
{
    m_out->gzip(on);
}

io_LefOut::~io_LefOut()
{
    // An exception on its way up leaves the file that was there, not a part of this one.
    if (std::uncaught_exceptions() == m_exceptionsBefore)
        io::closeAndReport(*m_out);
}

std::string io_LefOut::microns(int64_t distance) const
{
    char digits[32];
    const double value = double(distance) / m_library->lefUnits();
    // to_chars writes a point whatever the locale, and the search for '.' below depends on that.
    std::string text(
        digits, std::to_chars(digits, std::end(digits), value, std::chars_format::fixed, maxDecimals).ptr);
    // Cuts trailing zeros but keeps three decimals. "1.5000000000" has its last other digit at
    // index 2 and its point at 1, so the larger index is 4 and five characters stay: "1.500".
    // "0.1234500000" ends at index 6 and becomes "0.12345". For zero the search stops at the
    // point, which gives "0.000".
    text.resize(std::max(text.find_last_not_of('0'), text.find('.') + 3) + 1);
    return text;
}

void io_LefOut::writeLef(bool technology, bool allMacros, const char* powerNets, const char* groundNets,
                         bool portPerShape, bool nonDefaultRules)
{
    // Both options are kept in members because writePin and writeTechnology read them further
    // down.
    m_portPerShape = portPerShape;
    m_nonDefaultRules = nonDefaultRules;
    writeDesignInfo();
    *m_out << '\n';
    if (technology)
        writeTechnology();
    for (const cdb::cell* cell : m_library->cells()) {
        // The view name alone is not enough: a site must also carry the "site" property that the
        // LEF reader sets. The macro loop below uses the same property to leave sites out.
        if (cdb::cellView* site = cell->dbFindCellViewByView("site"); site && site->dbGetBoolProp("site"))
            writeSite(site);
    }
    if (m_view && !allMacros) {
        writeMacro(m_view, powerNets, groundNets);
    } else {
        for (const cdb::cell* cell : m_library->cells()) {
            cdb::cellView* abstract = cell->dbFindCellViewByView("abstract");
            if (abstract && !abstract->dbGetBoolProp("site"))
                writeMacro(abstract, powerNets, groundNets);
        }
    }
    // The header is already in the stream by now, so the count, and not the length of the output,
    // tells whether there is content. Discarding must come instead of close(), which would replace
    // the earlier file.
    if (m_entries == 0) {
        m_out->discard();
        return db::error("Library %s has no technology, site or macro to write; %s is left as it was\n",
                         m_library->libName(), m_fileName.c_str());
    }
    *m_out << "END LIBRARY\n";
    m_out->close();
}

void io_LefOut::writeDesignInfo()
{
    io::writeFileHeader(*m_out, m_fileName);
    *m_out << "BUSBITCHARS \"[]\" ;\nDIVIDERCHAR \"/\"  ;\n";
    // LEF's units may be no coarser than DEF's, nor than the distances that follow.
    *m_out << "UNITS\n    DATABASE MICRONS " << std::max(m_library->defUnits, m_library->dbuPerUU())
           << " ;\nEND UNITS\n";
}

// Layer numbers that differ only in purpose share a name, and LEF wants one block for each name.
// The set lets the first typed number of a name through and passes over the rest.
void io_LefOut::writeTechnology()
{
    const cdb::techFile& tech = *m_library->tech();
    cppStringSet written;
    for (int layer = 0; layer < tech.numLayers(); ++layer) {
        if (!layerTypeWord(tech.getLayerType(layer)) || !written.insert(layerName(layer)).second)
            continue;
        // Of several purposes with a type, it is "net" that has the rules from LEF.
        const int net = tech.getLayerNum(layerName(layer), "net");
        // The "net" purpose is preferred even if another one was met first; when it has no type
        // word, the layer that was met is written.
        writeLayer(layerTypeWord(tech.getLayerType(net)) ? net : layer);
    }
    for (const cdb::via& via : m_library->vias()) {
        // Vias that belong to a non-default rule are written inside that rule by writeNonDefRules.
        if (via.getViaDefault()) {
            ++m_entries;
            *m_out << "VIA " << via.name() << " DEFAULT\n";
            writeViaBody(via, "");
        }
    }
    if (m_nonDefaultRules)
        writeNonDefRules();
}

// The layer's type must have a word in layerTypeWord, which writeTechnology checks before it calls
// this.
void io_LefOut::writeLayer(int number)
{
    ++m_entries;
    const cdb::Layer& layer = m_library->tech()->layerTable(number);
    cppStreamWriter& out = *m_out;
    out << "LAYER " << layerName(number) << "\n    TYPE " << layerTypeWord(layer.type) << " ;\n";
    // Width, spacing, pitch, direction and the electrical values are written for routing layers
    // only; other types get just their TYPE.
    if (layer.type == lyrType::Routing) {
        out << "    WIDTH " << microns(layer.width) << " ;\n";
        out << "    SPACING " << microns(layer.spacing) << " ;\n";
        out << "    PITCH " << microns(layer.pitch) << " ;\n";
        out << "    DIRECTION " << (layer.direction == db_RouteDir::Vertical ? "VERTICAL" : "HORIZONTAL")
            << " ;\n";
        // Three significant digits: 0.07123 is written as 0.0712.
        out.printf("    RESISTANCE RPERSQ %.3g ;\n", layer.resistance);
        out.printf("    CAPACITANCE CPERSQDIST %.3g ;\n", layer.areaCap);
        out.printf("    EDGECAPACITANCE %.3g ;\n", layer.edgeCap);
    }
    out << "END " << layerName(number) << "\n\n";
}

// Writes the rest of a via after its opening line. The callers write that line themselves, since a
// default via ends it with DEFAULT and a rule's via does not.
void io_LefOut::writeViaBody(const cdb::via& via, const char* indent)
{
    m_out->printf("    RESISTANCE %.3g ;\n", via.resistance);
    for (const cdb::viaLayer& rect : via.layers()) {
        *m_out << indent << "    LAYER " << layerName(rect.layer) << " ;\n";
        writeRect(indent, rect.box);
    }
    *m_out << indent << "END " << via.name() << "\n\n";
}

void io_LefOut::writeNonDefRules()
{
    cppStreamWriter& out = *m_out;
    for (const cdb::nonDefRule& rule : m_library->nonDefRules()) {
        ++m_entries;
        out << "NONDEFAULTRULE " << rule.name() << '\n';
        // The shared writer deals in plain distances, so the lambda gives it this library's
        // conversion to microns.
        io::writeRuleLayers(out, *m_library->tech(), rule, "WIREEXTENSION",
                            [this](int distance) { return microns(distance); });
        out << '\n';
        for (const cdb::via& via : m_library->vias()) {
            // Vias are tied to a rule by its name, so the whole list is searched again for each
            // rule.
            if (via.ruleName == rule.name()) {
                out << "    VIA " << via.name() << '\n';
                writeViaBody(via, "    ");
            }
        }
        out << "END " << rule.name() << '\n';
    }
    out << '\n';
}

void io_LefOut::writeClass(const cdb::cellView& view)
{
    // A view without a "class" property, such as one that did not come from LEF, is written as
    // class core.
    const char* words = view.dbGetStringProp("class");
    *m_out << "    CLASS " << (words ? words : "core") << " ;\n";
}

void io_LefOut::writeStringProp(const char* keyword, const cdb::cellView& view, const char* name)
{
    // No property, no line. The value is written as it is stored.
    if (const char* value = view.dbGetStringProp(name))
        *m_out << "    " << keyword << ' ' << value << " ;\n";
}

void io_LefOut::writeSize(const cdb::Rect& boundary)
{
    *m_out << "    SIZE " << microns(boundary.width()) << " BY " << microns(boundary.height()) << " ;\n";
}

void io_LefOut::writeSite(cdb::cellView* view)
{
    cppCheckPointer(view, "cellView");
    ++m_entries;
    *m_out << "SITE " << view->cellName() << '\n';
    writeStringProp("SYMMETRY", *view, "symmetry");
    writeClass(*view);
    writeSize(outlineOf(*view));
    *m_out << "END " << view->cellName() << "\n\n";
}

void io_LefOut::writeMacro(cdb::cellView* view, const char* powerNets, const char* groundNets)
{
    cppCheckPointer(view, "cellView");
    ++m_entries;
    const cdb::Rect outline = outlineOf(*view);
    cppStreamWriter& out = *m_out;
    out << "MACRO " << view->cellName() << '\n';
    writeClass(*view);
    writeForeign(*view, outline);
    // The reverse of the reader's shift: an outline whose lower left is at (-1, -2) microns gives
    // ORIGIN 1.000 2.000. Widening to 64 bits before the minus keeps the lowest int from
    // overflowing.
    out << "    ORIGIN " << microns(-int64_t(outline.left)) << ' ' << microns(-int64_t(outline.bottom))
        << " ;\n";
    writeSize(outline);
    writeStringProp("SYMMETRY", *view, "symmetry");
    writeStringProp("SITE", *view, "site");

    const io::NameList power(powerNets);
    const io::NameList ground(groundNets);
    // The caller's lists override the pin's own use, and a pin named in both lists becomes POWER.
    // The pin's own word may be null, in which case writePin leaves out USE.
    for (const cdb::pin* pin : view->pins())
        writePin(*pin, power.contains(pin->name())    ? "POWER"
                       : ground.contains(pin->name()) ? "GROUND"
                                                      : pin->getUseStr());
    writeObstructions(*view);
    out << "END " << view->cellName() << "\n\n";
}

void io_LefOut::writeForeign(const cdb::cellView& view, const cdb::Rect& outline)
{
    // Three cases: without the property the macro names its own cell, an empty value writes
    // nothing, and a name is written with its stored offset, where a missing coordinate counts as
    // 0.
    const char* cell = view.dbGetStringProp("FOREIGN");
    if (!cell) {
        *m_out << "    FOREIGN " << view.cellName() << ' ' << microns(outline.left) << ' '
               << microns(outline.bottom) << " ;\n";
    } else if (*cell) {
        *m_out << "    FOREIGN " << cell << ' ' << microns(view.dbGetIntProp("FOREIGN_X").value_or(0)) << ' '
               << microns(view.dbGetIntProp("FOREIGN_Y").value_or(0));
        if (const char* orient = view.dbGetStringProp("FOREIGN_ORIENT"))
            *m_out << ' ' << orient;
        *m_out << " ;\n";
    }
}

void io_LefOut::writePin(const cdb::pin& pin, const char* use)
{
    cppStreamWriter& out = *m_out;
    out << "    PIN " << pin.name() << "\n        DIRECTION " << pin.getDirStr() << " ;\n";
    if (const char* shape = pin.getShapeStr())
        out << "        SHAPE " << shape << " ;\n";
    if (use)
        out << "        USE " << use << " ;\n";

    // Filtered before they are counted, so that a port of a kind that LEF cannot take leaves no
    // empty PORT block.
    const std::vector<const cdb::shape*> shapes = writableShapes(pin.ports());
    // Five shapes give five PORT blocks of one shape, or one block of five. With no shapes the
    // step may be 0, but then the loop does not run.
    const size_t perPort = m_portPerShape ? 1 : shapes.size();
    for (size_t first = 0; first < shapes.size(); first += perPort) {
        out << "        PORT\n";
        writeShapes(std::span(shapes).subspan(first, perPort), true);
        out << "        END\n";
    }
    out << "    END " << pin.name() << '\n';
}

void io_LefOut::writeObstructions(const cdb::cellView& view)
{
    const cdb::techFile& tech = *m_library->tech();
    *m_out << "    OBS\n";
    // Goes layer by layer, so each layer that has writable shapes gets one LAYER line. Vias are
    // left out by writableShapes.
    for (const cdb::lpp* objects : view.getLppList()) {
        const int layer = objects->layer();
        if (tech.getLayerType(layer) == lyrType::Boundary ||
            cppIsEqual(tech.getLayerPurpose(layer), "boundary"))
            writeShapes(writableShapes(view.shapes(layer)), false);
    }
    *m_out << "    END\n";
}

void io_LefOut::writeShapes(std::span<const cdb::shape* const> shapes, bool inPort)
{
    int layer = -1;
    for (const cdb::shape* shape : shapes) {
        // exchange hands back the layer before, so a line is written only where the layer changes.
        // The start at -1 gives the first shape its line, and since each call starts afresh, so
        // does every PORT. Shapes on layers A, A, B, A need three lines.
        if (std::exchange(layer, shape->layer()) != shape->layer())
            *m_out << "        LAYER " << layerName(layer) << " ;\n";
        if (shape->kind() == cdb::ObjKind::Rectangle) {
            writeRect("    ", shape->bBox());
        } else if (shape->kind() == cdb::ObjKind::Polygon) {
            writePoints("POLYGON", static_cast<const cdb::polygon*>(shape)->points(), inPort);
        } else {
            const auto& wire = static_cast<const cdb::path&>(*shape);
            *m_out << "        WIDTH " << microns(wire.width()) << " ;\n";
            // WIDTH goes ahead of each PATH, so no path depends on the width of the one before.
            writePoints("PATH", wire.points(), inPort);
        }
    }
}

void io_LefOut::writePoints(const char* keyword, cdb::PointSpan points, bool inPort)
{
    *m_out << "        " << keyword << ' ';
    size_t count = 0;
    for (const cdb::Point point : points) {
        *m_out << microns(point.x) << ' ' << microns(point.y) << ' ';
        // Breaks the line after every third point. In a port this holds for the last point too:
        // six points give two breaks and put the semicolon on a line of its own, while an
        // obstruction breaks only after the third.
        if (++count % 3 == 0 && (inPort || count < points.size()))
            *m_out << "\n        ";
    }
    *m_out << ";\n";
}

void io_LefOut::writeRect(const char* indent, const cdb::Rect& box)
{
    *m_out << indent << "    RECT " << microns(box.left) << ' ' << microns(box.bottom) << ' '
           << microns(box.right) << ' ' << microns(box.top) << " ;\n";
}
