// The cell views that the LEF reader makes: sites, and macros with their pins and obstructions.
#include "translators/lefdef/io_LefIn.h"
#include "translators/lefdef/words.h"

using namespace LefDefParser;

namespace {

// Counted over the whole life of the reader's m_pinsWithoutPorts, since the methods here do not
// set it back for a new macro.
constexpr int maxPinWarnings = 10;

// Each word carries its own trailing blank, so X and Y together give "X Y ". With no symmetry the
// property is left off, and the LEF writer then leaves out its SYMMETRY line.
void addSymmetry(cdb::cellView& view, lefiSymmetry symmetry)
{
    const std::string text =
        std::string(symmetry.x ? "X " : "") + (symmetry.y ? "Y " : "") + (symmetry.r90 ? "R90 " : "");
    if (!text.empty())
        view.dbAddProp("symmetry", text);
}

/// LEF draws a macro's shapes around its ORIGIN, so the lower left of its outline lies at minus that.
cdb::Rect shiftedByOrigin(const cdb::Rect& box, const cdb::cellView& macro)
{
    // A macro with no ORIGIN so far has neither property and counts as being at 0 0, so the box
    // stays in place. ORIGIN 1 2 moves a box from (0, 0) to (-1, -2), in database units.
    const cdb::transform shift =
        cdb::transform().shifted(-double(macro.dbGetIntProp("ORIGIN_X").value_or(0)),
                                 -double(macro.dbGetIntProp("ORIGIN_Y").value_or(0)));
    return io_LefIn::placed(box, shift);
}

} // namespace

/// Null, and reported, when the view exists or cannot be made.
cdb::cellView* io_LefIn::createView(const char* what, const std::string& cellName, const char* viewName) const
{
    // The first definition wins. The callers take the null as the sign to drop the whole record,
    // so a second definition cannot add properties or shapes to the first.
    if (library().dbFindCellViewByName(cellName, viewName)) {
        db::warnNoPrompt("Ignoring duplicate definition of %s %s\n", what, cellName.c_str());
        return nullptr;
    }
    cdb::cellView* view = library().dbOpenCellView(cellName, viewName, 'w');
    if (!view) {
        db::errorNoPrompt("Cell %s view %s cannot be opened for write!\n", cellName.c_str(), viewName);
        return nullptr;
    }
    view->modDate(db_DateTime());
    view->createDate(view->modDate());
    return view;
}

void io_LefIn::parseSite(const lefiSite& record)
{
    cdb::cellView* site = createView("site", record.name, "site");
    if (!site)
        return;
    site->dbAddProp("site", true);
    if (!record.siteClass.empty())
        site->dbAddProp("class", record.siteClass);
    addSymmetry(*site, record.symmetry);
    if (record.size) {
        warnIfNegative(*record.size, "site", record.name);
        site->dbCreateRect({cdb::Point(), toDbu(*record.size)}, cdb::Layer::Boundaries);
    }
}

void io_LefIn::parseMacroBegin(const std::string& name)
{
    cdb::cellView* macro = createView("macro", name, "abstract");
    // From here until the next macro begins, m_skip guards the handlers. When it is set, m_macro
    // still points at an earlier macro or at none, so a new handler must test m_skip before it
    // touches m_macro.
    m_skip = !macro;
    // Forgets the outline of the macro before, which the ORIGIN of this one must not move.
    m_sizeRect = nullptr;
    if (macro)
        m_macro = macro;
}

void io_LefIn::parseClassType(const std::string& words)
{
    if (!m_skip)
        m_macro->dbAddProp("class", words);
}

void io_LefIn::parseOrigin(lefiPoint origin)
{
    if (m_skip)
        return;
    m_macro->dbAddProp("ORIGIN_X", toDbu(origin.x));
    m_macro->dbAddProp("ORIGIN_Y", toDbu(origin.y));
    // SIZE came first if there is a rectangle here: it was drawn without an origin and is moved
    // now, after both properties are set, because shiftedByOrigin reads them. If ORIGIN comes
    // first, the pointer is null and parseSize does the shift. Either order puts SIZE 10 BY 5 with
    // ORIGIN 1 2 at (-1, -2) to (9, 3).
    if (cdb::rectangle* boundary = std::exchange(m_sizeRect, nullptr))
        m_macro->setBox(*boundary, shiftedByOrigin(boundary->bBox(), *m_macro));
}

void io_LefIn::warnIfNegative(lefiPoint size, const char* what, std::string_view name) const
{
    // This only warns; the callers go on to draw the rectangle from the same size.
    if (size.x < 0 || size.y < 0) {
        db::warn("%sNegative SIZE %g BY %g of %s %s\n", position().c_str(), size.x, size.y, what,
                 std::string(name).c_str());
    }
}

void io_LefIn::parseSize(lefiPoint size)
{
    if (m_skip)
        return;
    warnIfNegative(size, "macro", m_macro->cellName());
    const cdb::Rect outline = shiftedByOrigin({cdb::Point(), toDbu(size)}, *m_macro);
    // Kept so that an ORIGIN that follows SIZE can still move the outline.
    m_sizeRect = m_macro->dbCreateRect(outline, cdb::Layer::Boundaries);
}

// Stores on the macro what io_LefOut reads back as properties: FOREIGN with its offset and
// orientation, the site and the symmetry. Only the first FOREIGN is kept.
void io_LefIn::parseMacro(const lefiMacro& record)
{
    if (m_skip)
        return;
    if (record.foreigns.size() > 1)
        db::errorNoPrompt("More than one FOREIGN for macro %s, ignoring others!\n", m_macro->cellName());
    // An empty name tells the LEF writer that the file gave none, so that it writes none either.
    m_macro->dbAddProp("FOREIGN", record.foreigns.empty() ? "" : record.foreigns.front().cell);
    if (!record.foreigns.empty()) {
        const lefiForeign& foreign = record.foreigns.front();
        m_macro->dbAddProp("FOREIGN_X", toDbu(foreign.offset.x));
        m_macro->dbAddProp("FOREIGN_Y", toDbu(foreign.offset.y));
        if (!foreign.orient.empty())
            m_macro->dbAddProp("FOREIGN_ORIENT", foreign.orient);
    }
    if (!record.siteName.empty())
        m_macro->dbAddProp("site", record.siteName);
    addSymmetry(*m_macro, record.symmetry);
}

/// Null, and reported, for a via that the library lacks.
cdb::shape* io_LefIn::createShape(const lefiGeometry& item, int layer) const
{
    // A rectangle takes its first two points as opposite corners, so the record must hold at least
    // two; a via needs one.
    if (item.kind == lefiGeometry::Rect)
        return m_macro->dbCreateRect({toDbu(item.points[0]), toDbu(item.points[1])}, layer);
    if (item.kind == lefiGeometry::Via) {
        // The via is found by its name and takes no layer from the caller, which is why it may
        // come before any LAYER.
        cdb::shape* via = m_macro->dbCreateViaInst(item.name, toDbu(item.points[0]), R0);
        if (!via)
            db::warnNoPrompt("LEF macro %s : via %s not found!\n", m_macro->cellName(), item.name.c_str());
        return via;
    }
    std::vector<cdb::Point> points;
    for (const lefiPoint point : item.points)
        points.push_back(toDbu(point));
    cdb::compressPoints(points, true);
    // Fewer than three points left after compressPoints make no polygon. This null is not
    // reported, and createPorts passes over it.
    return points.size() < 3 ? nullptr : m_macro->dbCreatePolygon(points, layer);
}

void io_LefIn::parseGeomObs(const lefiGeometries& obstruction)
{
    if (m_skip)
        return;
    // A LAYER item sets the layer for the shapes behind it until the next LAYER; -1 stands for
    // none yet.
    int layer = -1;
    for (const lefiGeometry& item : obstruction) {
        if (item.kind == lefiGeometry::Layer)
            layer = obstructionLayer(item.name);
        else
            createShape(item, layer);
    }
}

void io_LefIn::parsePin(const lefiPin& record)
{
    if (m_skip)
        return;
    cdb::net* net = m_macro->dbCreateNet(record.name);
    cdb::pin& pin = *m_macro->dbCreatePin(record.name, net, db_PinDirection::Input);
    // A word that is missing or unknown keeps the value that the new pin already has. The same
    // holds for the shape and the direction below.
    pin.setUse(io::useNamed(record.use).value_or(pin.use()));
    // Must follow the pin's own setUse, so that the net gets the use that was settled there.
    net->setUse(pin.use());
    pin.setPinShape(io::pinShapeNamed(record.shape).value_or(pin.pinShape()));
    pin.setDirection(io::directionNamed(record.direction).value_or(pin.direction()));
    if (record.ports.empty())
        reportPinWithoutPorts(pin);
    createPorts(pin, record);
}

// Turns each shape of the record into a port of the pin and labels the first one, or all of them
// with onAllShapes. The layer is declared outside both loops, so it carries over from one PORT to
// the next.
void io_LefIn::createPorts(cdb::pin& pin, const lefiPin& record) const
{
    bool wantsLabel = m_labels.generate;
    int layer = -1;
    for (const lefiGeometries& port : record.ports) {
        for (const lefiGeometry& item : port) {
            if (item.kind == lefiGeometry::Layer) {
                layer = pinLayer(item.name);
            } else if (cdb::shape* shape = createShape(item, layer)) {
                m_macro->dbCreatePort(&pin, shape);
                if (wantsLabel)
                    createLabel(pin, *shape, layer);
                // Reached only for a shape that was made, so a via that was not found does not use
                // up the pin's one label. If labels are off, the flag starts false and the &=
                // keeps it so.
                wantsLabel &= m_labels.onAllShapes;
            }
        }
    }
}

void io_LefIn::createLabel(const cdb::pin& pin, const cdb::shape& port, int layer) const
{
    const bool isVia = port.kind() == cdb::ObjKind::ViaInst;
    // A via is labelled at its origin, other shapes at the middle of their bounding box.
    const cdb::Point place = isVia ? static_cast<const cdb::viaInst&>(port).origin() : port.bBox().centre();
    // A via may stand before any LAYER.
    const int labelLayer =
        m_labels.onMetalLayers && layer >= 0 ? layerOf(tech().getLayerName(layer), "text") : cdb::Layer::Text;
    m_macro->dbCreateLabel(place, pin.name(), R0, m_labels.size, db_TextAlign::Centre, labelLayer);
}

void io_LefIn::reportPinWithoutPorts(const cdb::pin& pin)
{
    if (m_pinsWithoutPorts == maxPinWarnings)
        return;
    db::warnNoPrompt("LEF macro %s : pin %s has no port shapes!\n", m_macro->cellName(), pin.name());
    // The tenth warning is followed by the closing note, and the count then stays at the limit,
    // which keeps later calls silent.
    if (++m_pinsWithoutPorts == maxPinWarnings)
        db::warnNoPrompt("Further warnings will be suppressed.\n");
}
