/*
 * Turns the records of NETS and SPECIALNETS into nets, terminals, wires and vias. Both readers
 * walk the items of a path in order and keep the current layer, width, last point and extension as
 * they go, so each item acts on the state that the earlier ones left. A regular net makes a wire
 * of each segment as soon as its second point is read. A special net gathers points into a run,
 * which `flush` turns into one wire when the layer changes, a via comes or the wiring ends. The
 * current net must be set before any wire or via is created.
 */
#include "translators/lefdef/io_DefInNet.h"

#include "libcpp/cpp_exception.h"
#include "translators/lefdef/words.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace LefDefParser;

namespace {

// True at any angle off the axes, not just at 45 degrees.
bool isDiagonal(cdb::Point from, cdb::Point to)
{
    return from.x != to.x && from.y != to.y;
}

/// Throws when the area of a wire would reach beyond the coordinate range, where it would wrap round.
void checkReach(cdb::PointSpan points, const cdb::Stroke& stroke)
{
    const auto [beginReach, endReach] = stroke.reach();
    // The edges of an odd width lie half a unit further out, on the grid.
    const int64_t halfWidth = (std::abs(int64_t(stroke.width)) + 1) / 2;
    // The furthest of the half width and the two end extensions: a width of 5 counts as 3, one of
    // 4 as 2. With a diagonal segment, a reach of 100 grows to 142.
    double reach = double(std::max({halfWidth, std::abs(int64_t(beginReach)), std::abs(int64_t(endReach))}));
    // The corners of a diagonal wire stand further out along the axes, by at most a factor of the root of 2.
    if (std::ranges::adjacent_find(points, isDiagonal) != points.end())
        reach = std::ceil(reach * std::numbers::sqrt2);
    // Testing the points is enough, since what lies between two points reaches no further than its
    // ends. The sums are in double and can't wrap.
    for (const cdb::Point point : points) {
        if (!dbFits(point.x - reach) || !dbFits(point.x + reach) || !dbFits(point.y - reach) ||
            !dbFits(point.y + reach))
            cppThrow("A placed shape reaches beyond the coordinate range\n");
    }
}

/// A pin's name with DEF's brackets of a bus bit replaced by LEF's.
std::string withLefBrackets(std::string name, const cdb::library& lib)
{
    const std::string& def = lib.defBusBitChars;
    const std::string& lef = lib.lefBusBitChars;
    // Unless both sets have an opening and a closing character, the name stays as it is.
    if (def.size() < 2 || lef.size() < 2)
        return name;
    // With "<>" in DEF and "[]" in LEF, "A<3>" becomes "A[3]". Each character is replaced once at
    // most, so sets that share a character don't upset each other.
    for (char& c : name)
        c = c == def[0] ? lef[0] : c == def[1] ? lef[1] : c;
    return name;
}

} // namespace

// What both kinds of net share

void io_DefInWiring::beginPath(const std::string& layerName)
{
    m_layer = m_reader.layerOf(layerName, "net");
    m_width = m_reader.tech().getLayerWidth(m_layer);
    // With no last point, the first point of the new path isn't joined to the end of the one
    // before.
    m_point.reset();
    m_extension.reset();
}

// Finds the layer of the same name that stands for a mask: the purpose is "net" for mask 0 and,
// say, "nt2" for mask 2. A mask's layer is set up from the "net" layer when it is first needed.
int io_DefInWiring::maskLayer(int layer, int mask) const
{
    cdb::techFile& tech = m_reader.tech();
    if (tech.layerTable(layer).maskNum == mask)
        return layer;
    if (mask == 0)
        return m_reader.layerOf(tech.getLayerName(layer), "net");
    const int masked = m_reader.layerOf(tech.getLayerName(layer), "nt" + std::to_string(mask));
    // A mask number that differs shows that the layer hasn't been set up yet. Once it is set
    // below, later calls skip this.
    if (tech.layerTable(masked).maskNum != mask) {
        // A layer map may have given the mask stream pairs of its own.
        const cdb::GdsPair shown = tech.layerTable(masked).gds;
        if (tech.getLayerGDSPair(masked).empty()) {
            tech.copyLayerTable(masked, m_reader.layerOf(tech.getLayerName(layer), "net"));
        } else {
            // This overwrites the whole entry, stream pair included, so the pair was copied
            // beforehand and is put back next.
            tech.editLayer(masked) = tech.layerTable(layer);
            tech.editLayer(masked).gds = shown;
        }
        // Has to come last, because both branches above replace the entry and its mask number with
        // it.
        tech.editLayer(masked).maskNum = mask;
    }
    return masked;
}

// Null, after a limited number of messages, when there is no via of that name, so callers must
// test the result.
cdb::viaInst* io_DefInWiring::createVia(const std::string& name, cdb::Point place, defiOrient orient)
{
    cdb::viaInst* via = m_reader.design().dbCreateViaInst(name, place, io::orientOf(orient));
    if (via) {
        // Called for its range check: a via that would reach beyond the coordinates throws.
        io_DefIn::placed(via->getVia()->bBox(), via->getTransform());
        via->setNet(m_net);
    } else {
        m_missingVias(
            [&] { db::errorNoPrompt("Via %s not found for net %s\n", name.c_str(), m_net->name()); });
    }
    return via;
}

// Needs at least two points. Two points along an axis become a horizontal or vertical segment if
// `maySegment` allows it; anything else becomes a path.
cdb::path& io_DefInWiring::createWire(cdb::PointSpan points, const cdb::Stroke& stroke, bool maySegment) const
{
    checkReach(points, stroke);
    // A segment is an area, which a wire without width would make empty; a path keeps its centre line.
    if (stroke.width == 0) {
        m_reader.warnOfNoWidth(m_layer);
        maySegment = false;
    }
    cdb::cellView& design = m_reader.design();
    cdb::path* wire = nullptr;
    if (!maySegment || points.size() > 2 || isDiagonal(points[0], points[1]))
        wire = design.dbCreatePath(points, m_layer, stroke);
    else if (points[0].y == points[1].y)
        wire = design.dbCreateHSeg(points[0], points[1], m_layer, stroke);
    else
        wire = design.dbCreateVSeg(points[0], points[1], m_layer, stroke);
    wire->setNet(m_net);
    return *wire;
}

// NETS

void io_DefInNet::parse(const defiNet& record)
{
    m_net = m_reader.design().dbCreateNet(record.name);
    for (const defiNet::Connection& connection : record.connections) {
        // "PIN" stands for a pin of the design itself, not for an instance to be looked up.
        if (connection.instance != "PIN")
            connect(connection);
    }
    // A use that is missing or unknown leaves the net's own as it was.
    m_net->setUse(io::useNamed(record.use, true).value_or(m_net->use()));
    if (!record.wiring.empty() && m_reader.importRegular())
        parseWires(record);
}

void io_DefInNet::connect(const defiNet::Connection& connection)
{
    cdb::inst* instance = m_reader.design().dbFindInstByName(connection.instance);
    if (!instance) {
        return m_missingInstances([&] {
            db::warnNoPrompt("Inst %s not found for net %s\n", connection.instance.c_str(), m_net->name());
        });
    }
    // A terminal that is taken from a special net ceases to be special.
    const size_t before = m_net->getNumInstPins();
    cdb::instPin* terminal =
        instance->dbCreateInstPin(m_net, withLefBrackets(connection.pin, m_reader.library()));
    // The count grows only if the terminal is new to this net. One that the net already held,
    // perhaps from SPECIALNETS, leaves it unchanged and stays special.
    if (m_net->getNumInstPins() > before)
        terminal->setSpecial(false);
}

void io_DefInNet::parseWires(const defiNet& record)
{
    // A rule that isn't found is reported and counts as none, so the wires take the widths of
    // their layers.
    m_netRule = record.nonDefaultRule.empty() ? nullptr : ruleNamed(record.nonDefaultRule);
    if (m_netRule)
        m_net->setNonDefRule(m_netRule);
    for (const defiPathItem& item : record.wiring)
        parseItem(item);
}

void io_DefInNet::parseItem(const defiPathItem& item)
{
    switch (item.kind) {
    case defiPathItem::Layer:
        beginPath(item.name);
        m_taperRule = nullptr;
        m_isRuleGoverned = m_netRule != nullptr;
        // `beginPath` has set the layer's default width; the net's rule overrides it if it has an
        // entry for this layer.
        return takeWidthOf(m_netRule);
    case defiPathItem::Via:
        return passVia(item);
    case defiPathItem::Width:
        m_width = io_DefIn::unitsToDBU(item.value);
        return;
    case defiPathItem::FlushPoint:
        m_extension = io_DefIn::unitsToDBU(item.value);
        // The extension must be stored before the point is handled, since the segment that ends
        // there already uses it.
        [[fallthrough]];
    case defiPathItem::Point:
        // The first point only sets the position, and a repeated one draws nothing: (0 0), (100
        // 0), (100 0), (100 50) give two segments.
        if (const auto from = std::exchange(m_point, io_DefIn::toDbu(item.point)); from && from != m_point)
            createSegment(*from, *m_point);
        return;
    case defiPathItem::VirtualPoint:
        // Moves on without drawing; the next point starts its segment here.
        m_point = io_DefIn::toDbu(item.point);
        return;
    case defiPathItem::Taper:
        // Returns to the layer's default width, even in a net that has a rule.
        m_width = m_reader.tech().getLayerWidth(m_layer);
        return;
    case defiPathItem::TaperRule:
        m_taperRule = ruleNamed(item.name);
        // Once set, this holds to the end of the path, and `segmentStroke` then leaves the
        // extensions of points aside.
        m_isRuleGoverned |= m_taperRule != nullptr;
        return takeWidthOf(m_taperRule);
    case defiPathItem::Rect:
        return createRect(item);
    case defiPathItem::Mask:
        m_layer = maskLayer(m_layer, item.value);
        return;
    case defiPathItem::Shape:
        // An unsupported construct is reported and left out; the items after it are still read.
        return db::msgNoPrompt("Unsupported DEF net construct SHAPE!\n");
    case defiPathItem::Style:
        return db::msgNoPrompt("Unsupported DEF net construct STYLE!\n");
    case defiPathItem::ViaData:
        return db::msgNoPrompt("Unsupported DEF net construct VIADATA!\n");
    case defiPathItem::ViaMask:
        return db::msgNoPrompt("Unsupported DEF net construct VIAMASK, ignoring!\n");
    }
}

const cdb::nonDefRule* io_DefInNet::ruleNamed(const std::string& name) const
{
    const cdb::nonDefRule* rule = m_reader.library().getNonDefRule(name);
    if (!rule)
        db::error("NONDEFAULT rule %s not found!\n", name.c_str());
    return rule;
}

void io_DefInNet::takeWidthOf(const cdb::nonDefRule* rule)
{
    // Without a rule, or with one that has no entry for the layer, the width stays as it is, so a
    // default must be set first.
    if (const cdb::nonDefRule::LayerRule* entry = rule ? rule->find(m_layer) : nullptr)
        m_width = entry->width;
}

void io_DefInNet::passVia(const defiPathItem& item)
{
    // The via sits at the last point, so the path must have given one before it.
    const cdb::viaInst* via = createVia(item.name, *m_point, item.orient);
    // After an unknown via the path goes on with the same layer and width.
    if (!via)
        return;
    // A taper ends where the layer changes.
    m_taperRule = nullptr;
    // The order matters: the new layer gives the default width, which the net's rule may then
    // replace.
    m_layer = via->getVia()->getOtherViaLayer(m_layer);
    m_width = m_reader.tech().getLayerWidth(m_layer);
    takeWidthOf(m_netRule);
}

void io_DefInNet::createRect(const defiPathItem& item) const
{
    // The corners are offsets from the last point: at (1000 1000), a rectangle from (-50 -50) to
    // (50 50) covers (950 950) to (1050 1050).
    const cdb::Rect box = io_DefIn::placed(io_DefIn::toDbu(item.point, item.corner), {R0, *m_point});
    m_reader.design().dbCreateRect(box, m_layer)->setNet(m_net);
}

void io_DefInNet::createSegment(cdb::Point from, cdb::Point to) const
{
    // A diagonal segment reaches half its width beyond both ends, whatever extension its points
    // gave.
    const cdb::Stroke stroke =
        isDiagonal(from, to)
            ? cdb::Stroke{m_width, cdb::PathStyle::Diagonal, m_width / 2, m_width / 2}
            : segmentStroke(from.y == to.y ? db_RouteDir::Horizontal : db_RouteDir::Vertical);
    cdb::path& wire = createWire(std::array{from, to}, stroke);
    if (m_taperRule)
        wire.dbAddProp("taper", m_taperRule->name());
}

cdb::Stroke io_DefInNet::segmentStroke(db_RouteDir direction) const
{
    const cdb::Layer& layer = m_reader.tech().layerTable(m_layer);
    // The wrong-way width applies only against the layer's direction and only to a wire of the
    // default width, so a width from the file or a rule is kept. -1 means that the layer has none.
    const bool isWrongWay =
        m_width == layer.width && layer.wrongWayWidth != -1 && layer.direction != direction;
    // Half the width unless a point gave an extension: a width of 100 extends by 50, and an
    // extension of 0 makes the end flush. Under a rule it is always half the width.
    const int extension = m_isRuleGoverned ? m_width / 2 : m_extension.value_or(m_width / 2);
    // To a stroke of the style HalfWidth, an extension of 0 means none of its own.
    return {isWrongWay ? layer.wrongWayWidth : m_width,
            extension == 0 ? cdb::PathStyle::Flush : cdb::PathStyle::HalfWidth, extension, extension};
}

// SPECIALNETS

void io_DefInSNet::parse(const defiNet& record)
{
    m_net = m_reader.design().dbCreateNet(record.name);
    m_net->setSpecial(true);
    parseConnections(record);
    m_net->setUse(io::useNamed(record.use).value_or(m_net->use()));
    if (m_reader.importSpecial())
        parseWires(record);
}

void io_DefInSNet::parseConnections(const defiNet& record)
{
    cdb::cellView& design = m_reader.design();
    for (const defiNet::Connection& connection : record.connections) {
        // "*" joins the pin of that name on each instance that has one, so the instances must
        // exist by now.
        if (connection.instance == "*") {
            for (cdb::inst* instance : design.insts())
                connectInstPin(*instance, connection.pin);
        } else if (connection.instance != "PIN") {
            if (cdb::inst* instance = design.dbFindInstByName(connection.instance))
                connectInstPin(*instance, connection.pin);
        }
    }
}

void io_DefInSNet::connectInstPin(cdb::inst& instance, const std::string& pinName)
{
    const cdb::cellView* master = instance.getMaster();
    if (!master) {
        // Without a master there is no telling whether the pin exists, so no terminal is made.
        db::errorNoPrompt("Can't find master for inst %s\n", instance.name());
    } else if (master->dbFindPinByName(pinName)) {
        // The pin is looked up first, because "*" also meets instances whose masters lack it.
        // Those are reported only on request.
        instance.dbCreateInstPin(m_net, pinName)->setSpecial(true);
    } else if (m_reader.reportMissingPins()) {
        m_missingPins([&] {
            db::errorNoPrompt("Can't find pin %s in master %s (inst %s) for net %s\n", pinName.c_str(),
                              master->cellName(), instance.name(), m_net->name());
        });
    }
}

void io_DefInSNet::parseWires(const defiNet& record)
{
    for (const defiPathItem& item : record.wiring)
        parseItem(item);
    // The last run has no item after it that would end it.
    flush();

    // The shapes and vias below belong to no path and must not inherit the shape type of the last
    // one.
    m_shapeType = cdb::ShapeType::None;
    for (const defiShape& shape : record.shapes) {
        const int layer = maskLayer(m_reader.layerOf(shape.layer, "net"), shape.mask);
        cdb::shape& created = m_reader.createShape(shape.points, layer);
        created.setNet(m_net);
        markSpecial(created);
    }
    for (const defiNet::ViaSpec& spec : record.viaSpecs) {
        for (const defiPoint point : spec.points) {
            if (cdb::viaInst* via = createVia(spec.name, io_DefIn::toDbu(point), spec.orient))
                markSpecial(*via);
        }
    }
}

void io_DefInSNet::parseItem(const defiPathItem& item)
{
    switch (item.kind) {
    case defiPathItem::Layer:
        // The run must become a wire while its own layer, width and shape type are still in force;
        // the lines below reset all three.
        flush();
        m_shapeType = cdb::ShapeType::None;
        return beginPath(item.name);
    case defiPathItem::Via:
        return passVia(item);
    case defiPathItem::Width:
        m_width = io_DefIn::unitsToDBU(item.value);
        return;
    case defiPathItem::FlushPoint:
        m_extension = io_DefIn::unitsToDBU(item.value);
        [[fallthrough]];
    case defiPathItem::Point:
        return extendRun(io_DefIn::toDbu(item.point));
    case defiPathItem::Shape:
        // A name that isn't known leaves the shape type as it was.
        m_shapeType = io::shapeTypeNamed(item.name).value_or(m_shapeType);
        return;
    case defiPathItem::Taper:
        m_width = m_reader.tech().getLayerWidth(m_layer);
        return;
    case defiPathItem::Style:
        return;
    case defiPathItem::TaperRule:
        return db::msgNoPrompt("Unsupported DEF snet construct TAPERRULE!\n");
    case defiPathItem::Mask:
        m_layer = maskLayer(m_layer, item.value);
        return;
    case defiPathItem::ViaData:
        return db::msgNoPrompt("Unsupported DEF snet construct VIADATA!\n");
    case defiPathItem::Rect:
        return db::msgNoPrompt("Unsupported DEF snet construct RECT, ignoring!\n");
    case defiPathItem::VirtualPoint:
        return db::msgNoPrompt("Unsupported DEF snet construct VIRTUALPOINT, ignoring!\n");
    case defiPathItem::ViaMask:
        return db::msgNoPrompt("Unsupported DEF snet construct VIAMASK, ignoring!\n");
    }
}

void io_DefInSNet::extendRun(cdb::Point point)
{
    const std::optional<cdb::Point> from = std::exchange(m_point, point);
    // The first point of a path only sets the position, and a repeated one adds nothing, so a run
    // has at least two points, as `createWire` needs.
    if (!from || from == point)
        return;
    // A run that starts after a via begins at the last point: A, B, via, C gives the runs A-B and
    // B-C.
    if (m_run.empty())
        m_run.push_back(*from);
    m_run.push_back(point);
}

void io_DefInSNet::passVia(const defiPathItem& item)
{
    // The wire up to the via belongs to the old layer, which changes below.
    flush();
    cdb::viaInst* via = createVia(item.name, *m_point, item.orient);
    if (!via)
        return;
    markSpecial(*via);
    // A width given in the file is kept if the via stays on the layer; on another layer the
    // default applies.
    if (const int other = via->getVia()->getOtherViaLayer(m_layer); other != m_layer) {
        m_layer = other;
        m_width = m_reader.tech().getLayerWidth(m_layer);
    }
}

/// Makes a wire of the run. Unlike a regular one it ends flush, unless a point had an extension.
void io_DefInSNet::flush()
{
    if (m_run.empty())
        return;
    int extension = m_extension.value_or(0);
    cdb::PathStyle style = extension == 0 ? cdb::PathStyle::Flush : cdb::PathStyle::HalfWidth;
    if (std::ranges::adjacent_find(m_run, isDiagonal) != m_run.end()) {
        style = cdb::PathStyle::Diagonal;
        // A single diagonal segment ends without an extension, while a longer run with a diagonal
        // part gets half its width, 50 for 100.
        extension = m_run.size() == 2 ? 0 : m_width / 2;
    }
    // Only a run without an extension may become a segment; `createWire` still makes a path of it
    // if it bends or is diagonal.
    markSpecial(createWire(m_run, {m_width, style, extension, extension}, extension == 0));
    // The last point is kept, so that the next run can start where this one ended.
    m_run.clear();
}

void io_DefInSNet::markSpecial(cdb::shape& shape) const
{
    shape.setSpecial(true);
    // Takes the type in force at the time of the call, so a run must be flushed before the type is
    // reset.
    shape.setShapeType(m_shapeType);
}
