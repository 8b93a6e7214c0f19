// The DEF statements that describe the floorplan and the rules of a design.
#include "translators/lefdef/io_DefIn.h"
#include "translators/lefdef/words.h"

using namespace LefDefParser;

namespace {

/// A member that ends in "*" stands for every instance whose name begins like it. False when none is found.
bool joinGroup(cdb::cellView& design, std::string_view member, const std::string& group)
{
    // The exact name goes first, so an instance whose own name ends in "*" is found as itself.
    if (cdb::inst* instance = design.dbFindInstByName(member)) {
        instance->dbAddProp("group", group);
        return true;
    }
    if (!member.ends_with('*'))
        return false;
    // "U1*" takes U1, U10 and U1/A. A lone "*" leaves an empty prefix, which fits each instance.
    member.remove_suffix(1);
    bool found = false;
    for (cdb::inst* instance : design.insts()) {
        if (std::string_view(instance->name()).starts_with(member)) {
            instance->dbAddProp("group", group);
            found = true;
        }
    }
    return found;
}

} // namespace

void io_DefIn::parseDieArea(const defiPoints& points)
{
    // The design of ECO mode exists already, so its old boundary makes way for the new one.
    if (isEcoPlaceMode()) {
        for (cdb::shape* boundary : design().shapes(cdb::Layer::Boundaries))
            design().dbDeleteObj(boundary);
    }
    createShape(points, cdb::Layer::Boundaries);
}

void io_DefIn::parseRows(const defiRow& record)
{
    // Fetched ahead of the ECO test, so a row before the DESIGN statement throws in either mode.
    cdb::cellView& view = design();
    if (isEcoPlaceMode())
        return;
    const cdb::cellView* site = library().dbFindCellViewByName(record.site, "site");
    if (!site) {
        return db::errorNoPrompt("Can't find site %s, row %s will not be created!\n", record.site.c_str(),
                                 record.name.c_str());
    }

    if (record.xNum < 0 || record.yNum < 0) {
        db::warnNoPrompt("%sNegative count DO %d BY %d of row %s\n", position().c_str(), record.xNum,
                         record.yNum, record.name.c_str());
    }
    const orient_t orient = io::orientOf(record.orient);
    // The site is turned before it is measured, since R90 swaps its width and height.
    const cdb::Rect siteBox = cdb::transform(orient, {}).transformRect(site->getBoundary());
    // A row of 1 by 1 counts as horizontal. In a vertical row the x count is left out and the row
    // is one site wide.
    const bool isHorizontal = record.yNum == 1;
    const cdb::Point origin = toDbu(record.origin);
    // A site of 200 by 1400 with DO 50 BY 1 at (0 0) gives the corner (10000 1400). The products
    // are made in double, so that a large count is refused by `coordinate` and doesn't wrap.
    const cdb::Point corner(coordinate(origin.x + double(siteBox.width()) * (isHorizontal ? record.xNum : 1)),
                            coordinate(origin.y + double(siteBox.height()) * record.yNum));
    // Without a STEP the sites abut.
    const int step = unitsToDBU(std::max(record.step.x, record.step.y));
    // The length of a site along the row, which stands in for a step of 0 in "sitewidth" below.
    const int siteLength = dbClamp(isHorizontal ? siteBox.width() : siteBox.height());

    // A row is kept as a plain rectangle; what it knows of its sites is in the properties.
    cdb::shape& row = *view.dbCreateRect({origin, corner}, cdb::Layer::Rows);
    row.dbAddProp("orientation", static_cast<int>(orient));
    row.dbAddProp("type", isHorizontal ? "horizontal" : "vertical");
    row.dbAddProp("rowname", record.name);
    row.dbAddProp("sitename", record.site);
    // The larger count is the one along the row: DO 50 BY 1 gives 50.
    row.dbAddProp("numsites", std::max(record.xNum, record.yNum));
    row.dbAddProp("sitewidth", step != 0 ? step : siteLength);
}

void io_DefIn::parseTracks(const defiTrack& record)
{
    cdb::cellView& view = design();
    if (isEcoPlaceMode())
        return;
    // Each layer gets a property of its own, numbered on from the statement before: two layers in
    // the first statement make TRACK1 and TRACK2. Start and step are written as the file gives
    // them, not scaled to database units.
    for (const std::string& layer : record.layers) {
        view.dbAddProp(cppFormat("TRACK%d", ++m_trackNumber),
                       cppFormat("%s %.15g DO %.15g STEP %.15g LAYER %s", record.axis.c_str(), record.start,
                                 record.count, record.step, layer.c_str()));
    }
}

void io_DefIn::parseRegion(const defiRegion& record)
{
    if (!countRecord())
        return;
    // A region of several rectangles becomes as many shapes with the same name, by which
    // `parseGroup` finds them again.
    for (const defiBox& box : record.rects) {
        cdb::shape& rect = createShape({box.from, box.to}, cdb::Layer::Regions);
        rect.dbAddProp("name", record.name);
        if (!record.type.empty())
            rect.dbAddProp("type", record.type);
    }
}

void io_DefIn::parseGroup(const defiGroup& record)
{
    if (!countRecord())
        return;
    for (const std::string& member : record.members) {
        // A member that isn't found is reported, and the rest of the group is still read.
        if (!joinGroup(design(), member, record.name))
            db::errorNoPrompt("Inst %s not found for group %s\n", member.c_str(), record.name.c_str());
    }
    // A group's region is optional: without one the group is its members alone.
    if (record.regionName.empty())
        return;
    // The regions must have been read by now. Each rectangle of the named region is marked with
    // the group.
    for (cdb::shape* region : design().shapes(cdb::Layer::Regions)) {
        if (const char* name = region->dbGetStringProp("name"); name && name == record.regionName)
            region->dbAddProp("group", record.name);
    }
}

void io_DefIn::parseBlockage(const defiBlockage& record)
{
    if (!countRecord())
        return;
    for (const defiShape& shape : record.shapes) {
        // A shape without a layer, as in a placement blockage, has nowhere to be drawn and is
        // passed over.
        if (!shape.layer.empty())
            createShape(shape.points, layerOf(shape.layer, "boundary"));
    }
}

void io_DefIn::parseStyle(const defiStyles& record)
{
    // The number is the index into the library's table of styles, so it must lie from 0 to
    // `tableSize` - 1.
    if (record.style < 0 || record.style >= cdb::style::tableSize)
        return db::errorNoPrompt("Style number %d is out of range - ignored.\n", record.style);
    if (record.polygon.size() > cdb::style::maxPoints) {
        return db::errorNoPrompt("Style %d has more than %zu points - ignored.\n", record.style,
                                 cdb::style::maxPoints);
    }
    cdb::style style;
    for (const defiPoint point : record.polygon)
        style.points.emplace_back(point.x, point.y);
    // A number that comes again replaces the earlier polygon.
    library().styles[record.style] = std::move(style);
}

void io_DefIn::parseNonDef(const defiNonDefault& record)
{
    if (!countRecord())
        return;
    // The rule belongs to the library, where the nets look it up by name, so it must be read
    // before the wiring that uses it.
    cdb::nonDefRule& rule = *library().createNonDefRule(record.name);
    rule.isFromDesign = true;
    for (const defiNonDefault::Layer& layer : record.layers) {
        rule.layers.push_back({layerOf(layer.name, "net"), unitsToDBU(layer.width),
                               unitsToDBU(layer.diagWidth), unitsToDBU(layer.spacing),
                               unitsToDBU(layer.wireExtension)});
    }
}
