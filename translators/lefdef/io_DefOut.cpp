// The DEF writer, but for the nets.
#include "translators/lefdef/io_DefOut.h"

#include "libcdb/library.h"
#include "libcpp/cpp_exception.h"
#include "translators/lefdef/placement.h"
#include "translators/lefdef/textFile.h"
#include "translators/lefdef/words.h"

namespace {

// An empty property counts as a missing one. The result is a view, not a copy, so it must not
// outlive the property's text.
std::string_view stringProp(const cdb::dbObj& object, const char* name, const char* fallback = "")
{
    const char* value = object.dbGetStringProp(name);
    return value && *value ? value : fallback;
}

/// Objects under a name each, with the names in the order in which they first came.
template <class Object>
class Grouping {
public:
    // A group is made together with its first member, so `members` is not empty and front() may be
    // used on it.
    struct Group {
        std::string_view name;
        std::vector<const Object*> members;
    };

    void add(std::string_view name, const Object* object)
    {
        // The size of `groups` is the index that a new group will get; a known name keeps its old
        // one. The names b, a, b give group b with two members, then a with one.
        const auto [position, isNew] = m_positions.try_emplace(name, groups.size());
        if (isNew)
            groups.push_back({name, {}});
        groups[position->second].members.push_back(object);
    }

    std::vector<Group> groups;

private:
    std::unordered_map<std::string_view, size_t> m_positions;
};

/// The lower left corner of the outline as it is placed.
cdb::Point placedCorner(const cdb::inst& instance)
{
    // DEF places a component by the lower left corner of its turned outline, not by its origin. An
    // outline from (0, 0) to (10, 5), turned by 180 degrees and placed at (100, 100), has its
    // corner at (90, 95). The instance's own boundary serves when there is no outline view, and
    // the origin when the outline is null.
    const cdb::cellView* master = instance.getMaster();
    const cdb::cellView* outlined = master ? io::outlineView(*master) : nullptr;
    const cdb::Rect outline =
        outlined ? instance.getTransform().transformRect(outlined->getBoundary()) : instance.getBoundary();
    return outline.isNull() ? instance.origin() : outline.lowerLeft();
}

} // namespace

io_DefOut::io_DefOut(cdb::cellView* cellView, const char* fileName) : m_view(cellView)
{
    cppCheckPointer(cellView, "cellView");
    cppCheckPointer(fileName, "fileName");
    m_fileName = fileName;
    m_out = std::make_unique<cppStreamWriter>(fileName);
    m_dbuPerUU = cellView->dbuPerUU();
    // Without a positive number of DEF units in the library, distances go out unscaled in database
    // units.
    m_defUnits = cellView->lib()->defUnits > 0 ? cellView->lib()->defUnits : m_dbuPerUU;
}

void io_DefOut::gzip(bool on)
{
    m_out->gzip(on);
}

// The count of exceptions is compared, not just their presence, so that a writer made while
// another exception unwinds still closes its file.
io_DefOut::~io_DefOut()
{
    // An exception on its way up leaves the file that was there, not a part of this one.
    if (std::uncaught_exceptions() == m_exceptionsBefore)
        io::closeAndReport(*m_out);
}

void io_DefOut::writeDef(bool comps, bool pins, bool nets, bool specialNets, bool netRouting,
                         bool specialRouting)
{
    // The flags for routing are kept as members because the net sections take no arguments; set
    // them before those sections are written.
    m_netRouting = netRouting;
    m_specialRouting = specialRouting;
    // The order of the sections matters: vias and rules come before the nets that name them,
    // components before nets and groups, and regions before the groups that refer to them.
    writeDesignInfo();
    writeRows();
    writeTracks();
    writeVias();
    writeDesignRules();
    writeRegions();
    if (comps)
        writeComps();
    if (pins)
        writePins();
    writeBlockages();
    if (specialNets)
        writeSpecialNets();
    if (nets)
        writeRegularNets();
    writeGroups();
    *m_out << "END DESIGN\n";
    // Closing here rather than in the destructor lets a failure of the last writes reach the
    // caller as an exception.
    m_out->close();
}

const char* io_DefOut::layerName(int layer) const
{
    return m_view->lib()->tech()->getLayerName(layer);
}

void io_DefOut::writePoint(cdb::Point point)
{
    *m_out << " ( " << toDef(point.x) << ' ' << toDef(point.y) << " )";
}

void io_DefOut::writeBox(const cdb::Rect& box)
{
    // A null box has no meaningful corners and goes out as two points at 0 0.
    writePoint(box.isNull() ? cdb::Point() : box.lowerLeft());
    writePoint(box.isNull() ? cdb::Point() : box.upperRight());
}

void io_DefOut::writeDesignInfo()
{
    const cdb::library& lib = *m_view->lib();
    cppStreamWriter& out = *m_out;
    io::writeFileHeader(out, m_fileName);
    out << "DIVIDERCHAR \"" << (lib.dividerChar.empty() ? "/" : lib.dividerChar) << "\" ;\n";
    out << "BUSBITCHARS \"" << (lib.defBusBitChars.empty() ? "[]" : lib.defBusBitChars) << "\" ;\n";
    out << "DESIGN " << m_view->cellName() << " ;\n";
    // Readers divide all later coordinates by this number, so it must be the same m_defUnits that
    // toDef scales with.
    out << "UNITS DISTANCE MICRONS " << m_defUnits << " ;\n";
    writeDieArea();
}

void io_DefOut::writeDieArea()
{
    // Only the first shape on the boundary layer decides. A rectangle, or no shape at all, gives
    // the view's boundary; a polygon gives its points; another kind gives no DIEAREA.
    const cdb::shape* first = m_view->shapes(cdb::Layer::Boundaries).front();
    if (!first || first->kind() == cdb::ObjKind::Rectangle) {
        *m_out << "DIEAREA";
        writeBox(m_view->getBoundary());
        *m_out << " ;\n";
    } else if (first->kind() == cdb::ObjKind::Polygon) {
        *m_out << "DIEAREA";
        size_t index = 0;
        for (const cdb::Point point : static_cast<const cdb::polygon*>(first)->points()) {
            writePoint(point);
            // Breaks the line after the 7th point, the 13th and so on, to keep long outlines
            // readable.
            if (index > 0 && index % 6 == 0)
                *m_out << '\n';
            ++index;
        }
        *m_out << " ;\n";
    }
}

void io_DefOut::writeRows()
{
    for (const cdb::shape* row : m_view->shapes(cdb::Layer::Rows))
        writeRow(*row);
}

void io_DefOut::writeRow(const cdb::shape& row)
{
    const std::string name(stringProp(row, "rowname", "unnamed"));
    int siteWidth = row.dbGetIntProp("sitewidth").value_or(0);
    // Zero must not get past this point: the width divides below, even when "numsites" is present,
    // because the argument of value_or is evaluated either way.
    if (siteWidth == 0) {
        db::warnNoPrompt("No sitewidth property found for row %s!\n", name.c_str());
        siteWidth = 1;
    }
    const cdb::Rect box = row.bBox();
    const bool isVertical = stringProp(row, "type") == "vertical";
    // Without "numsites" the count comes from the length of the row's box: a length of 1000 with
    // sites of 200 gives 5, and a remainder is dropped.
    const int count =
        row.dbGetIntProp("numsites").value_or(dbClamp((isVertical ? box.height() : box.width()) / siteWidth));
    // The mask drops all bits that MYR90 lacks, so a stray property value cannot bring in higher
    // ones.
    const auto orient = orient_t(row.dbGetIntProp("orientation").value_or(R0) & MYR90);

    cppStreamWriter& out = *m_out;
    out << "ROW " << name << ' ' << stringProp(row, "sitename", "unnamed") << ' ' << toDef(box.left) << ' '
        << toDef(box.bottom) << ' ' << io::getDEFOrient(orient);
    // A vertical row is one column of sites that steps in y; the other kind is one line that steps
    // in x.
    if (isVertical)
        out << " DO 1 BY " << count << " STEP 0 " << toDef(siteWidth) << " ;\n";
    else
        out << " DO " << count << " BY 1 STEP " << toDef(siteWidth) << " 0 ;\n";
}

void io_DefOut::writeTracks()
{
    // Tracks are kept as string properties of the view whose names begin with "TRACK"; the text is
    // the body of the statement.
    for (const cdb::dbProp& property : m_view->dbGetPropList()) {
        const auto* text = std::get_if<std::string>(&property.value);
        if (!text || !property.name.starts_with("TRACK"))
            continue;
        *m_out << "TRACKS ";
        int layerKeywords = 0;
        for (const std::string_view word : cppSplit(*text, " ")) {
            // DEF takes one LAYER keyword with a list of names behind it, so "LAYER M1 LAYER M2"
            // goes out as "LAYER M1 M2".
            if (word != "LAYER" || ++layerKeywords == 1)
                *m_out << word << ' ';
        }
        *m_out << ";\n";
    }
}

void io_DefOut::writeVias()
{
    // All vias of the library are written, whether this view uses them or not, so the size of the
    // list is the count in the heading.
    const std::deque<cdb::via>& vias = m_view->lib()->vias();
    if (vias.empty())
        return;
    cppStreamWriter& out = *m_out;
    out << "VIAS " << vias.size() << " ;\n";
    for (const cdb::via& via : vias) {
        out << "  - " << via.name();
        if (!via.cutPattern.empty())
            out << "\n  + PATTERNNAME " << via.cutPattern;
        for (const cdb::viaLayer& rect : via.layers()) {
            out << "\n  + RECT " << layerName(rect.layer);
            writeBox(rect.box);
        }
        out << " ;\n";
    }
    out << "END VIAS\n";
}

/// The rules that no LEF file defines. Without them the nets that name one would lose their widths.
void io_DefOut::writeDesignRules()
{
    const std::deque<cdb::nonDefRule>& rules = m_view->lib()->nonDefRules();
    // The heading needs the count before the first rule, so this test and the one that skips rules
    // in the loop must stay the same.
    const auto count = std::ranges::count(rules, true, &cdb::nonDefRule::isFromDesign);
    if (count == 0)
        return;
    cppStreamWriter& out = *m_out;
    out << "NONDEFAULTRULES " << count << " ;\n";
    for (const cdb::nonDefRule& rule : rules) {
        if (!rule.isFromDesign)
            continue;
        out << "  - " << rule.name();
        for (const cdb::nonDefRule::LayerRule& entry : rule.layers) {
            out << "\n  + LAYER " << layerName(entry.layer) << " WIDTH " << toDef(entry.width);
            for (const auto& [keyword, value] : {std::pair(" DIAGWIDTH ", entry.diagWidth),
                                                 {" SPACING ", entry.spacing},
                                                 {" WIREEXT ", entry.wireExtension}}) {
                // These values are optional in DEF and are left out unless positive, whereas WIDTH
                // is written for each layer.
                if (value > 0)
                    out << keyword << toDef(value);
            }
        }
        out << " ;\n";
    }
    out << "END NONDEFAULTRULES\n";
}

void io_DefOut::writeNonDefRules()
{
    cppStreamWriter& out = *m_out;
    // Unlike writeDesignRules, this takes all rules of the library, whether or not they came from
    // a design.
    for (const cdb::nonDefRule& rule : m_view->lib()->nonDefRules()) {
        out << "NONDEFAULTRULE " << rule.name() << '\n';
        io::writeRuleLayers(out, *m_view->lib()->tech(), rule, "EXTENSION",
                            [this](int distance) { return std::to_string(toDef(distance)); });
        out << "END " << rule.name() << '\n';
    }
}

void io_DefOut::writeRegions()
{
    Grouping<cdb::shape> regions;
    // Rectangles with the same name become one region with several boxes; those without a name all
    // fall together under "unnamed".
    for (const cdb::shape* rect : m_view->shapes(cdb::Layer::Regions))
        regions.add(stringProp(*rect, "name", "unnamed"), rect);
    if (regions.groups.empty())
        return;

    cppStreamWriter& out = *m_out;
    out << "REGIONS " << regions.groups.size() << " ;\n";
    for (const auto& [name, rects] : regions.groups) {
        out << "  - " << name;
        for (const cdb::shape* rect : rects)
            writeBox(rect->bBox());
        // The type of a region is read from its first rectangle alone, so a type found only on a
        // later one is not written.
        if (const std::string_view type = stringProp(*rects.front(), "type"); !type.empty())
            out << " + TYPE " << type;
        out << " ;\n";
    }
    out << "END REGIONS\n";
}

void io_DefOut::writeComps()
{
    cppStreamWriter& out = *m_out;
    // An empty view still gets its section, with a count of 0, besides the warning.
    out << "COMPONENTS " << m_view->getNumInsts() << " ;\n";
    if (m_view->getNumInsts() == 0)
        db::warn("Cellview contains no instances!\n");
    for (const cdb::inst* instance : m_view->insts()) {
        out << "  - " << instance->name() << ' ' << instance->cellName();
        if (instance->placementSource() != cdb::PlacementSource::None)
            out << " + SOURCE " << instance->getPlacementSourceStr();
        out << " + " << instance->getPlacementStatusStr();
        // The orientation that follows belongs to this corner. Writing the instance's origin
        // instead would shift turned cells when the file is read.
        writePoint(placedCorner(*instance));
        out << ' ' << io::getDEFOrient(instance->orient()) << " ;\n";
    }
    out << "END COMPONENTS\n";
}

void io_DefOut::writePins()
{
    if (m_view->getNumPins() == 0)
        return db::warn("Cellview contains no pins!\n");
    // The heading counts records, not pins: a pin without ports still takes one record. Pins with
    // 0, 1 and 3 ports make 5.
    size_t count = 0;
    for (const cdb::pin* pin : m_view->pins())
        count += std::max<size_t>(std::ranges::distance(pin->ports()), 1);

    *m_out << "PINS " << count << " ;\n";
    for (const cdb::pin* pin : m_view->pins()) {
        if (pin->ports().empty())
            writePin(*pin, 0, nullptr);
        size_t extra = 0;
        // The first port has number 0 and goes out under the plain name; the suffixes start with
        // the second port.
        for (const cdb::shape* port : pin->ports())
            writePin(*pin, extra++, port);
    }
    *m_out << "END PINS\n";
}

/// The further ports of pin A go out as the pins A.extra1, A.extra2 and so on.
void io_DefOut::writePin(const cdb::pin& pin, size_t extra, const cdb::shape* port)
{
    cppStreamWriter& out = *m_out;
    out << "  - " << pin.name();
    if (extra > 0)
        out << ".extra" << extra;
    // DEF has no word for a tristate output.
    out << " + NET " << pin.getNetName() << (pin.isSpecial() ? " + SPECIAL" : "") << " + DIRECTION "
        << (pin.direction() == db_PinDirection::OutputTristate ? "OUTPUT" : pin.getDirStr()) << " + USE "
        << (pin.getUseStr() ? pin.getUseStr() : "SIGNAL");
    if (port) {
        const bool isVia = port->kind() == cdb::ObjKind::ViaInst;
        // A via instance used as a port is written as one rectangle, its whole bounding box, on
        // the first layer of its via.
        const int layer =
            isVia ? static_cast<const cdb::viaInst*>(port)->getVia()->getFirstLayer() : port->layer();
        const cdb::Rect box = port->bBox();
        // The rectangle is written relative to its centre, which becomes the placement. At equal
        // units, a box from (100, 200) to (300, 260) gives ( -100 -30 ) ( 100 30 ) and FIXED ( 200
        // 230 ). Corners and centre are converted before the subtraction, so a reader that adds
        // them gets back exactly the converted corners.
        const int64_t x = toDef(box.centre().x);
        const int64_t y = toDef(box.centre().y);
        out << "\n    + LAYER " << layerName(layer) << " ( " << toDef(box.left) - x << ' '
            << toDef(box.bottom) - y << " ) ( " << toDef(box.right) - x << ' ' << toDef(box.top) - y
            << " ) + FIXED ( " << x << ' ' << y << " ) N";
    }
    out << " ;\n";
}

void io_DefOut::writeBlockages()
{
    // Gathered before anything is written because the heading states the count. Only rectangles on
    // layers with the purpose "boundary" qualify; other shapes there are passed over.
    std::vector<const cdb::dbObj*> rects;
    for (const cdb::lpp* objects : m_view->getLppList()) {
        if (cppIsEqual(m_view->lib()->tech()->getLayerPurpose(objects->layer()), "boundary")) {
            std::ranges::copy_if(*objects, std::back_inserter(rects), [](const cdb::dbObj* object) {
                return object->kind() == cdb::ObjKind::Rectangle;
            });
        }
    }
    if (rects.empty())
        return;

    *m_out << "BLOCKAGES " << rects.size() << " ;\n";
    for (const cdb::dbObj* rect : rects) {
        *m_out << "  - LAYER " << layerName(rect->layer()) << " RECT";
        writeBox(rect->bBox());
        *m_out << " ;\n";
    }
    *m_out << "END BLOCKAGES\n";
}

void io_DefOut::writeGroups()
{
    Grouping<cdb::inst> grouping;
    for (const cdb::inst* instance : m_view->insts()) {
        // An instance joins a group through its "group" property, and one without it stays out of
        // the section.
        if (const std::string_view name = stringProp(*instance, "group"); !name.empty())
            grouping.add(name, instance);
    }
    if (grouping.groups.empty())
        return;
    // A region names its group in a property of its own. emplace keeps the first entry, so when
    // several regions name one group, the first of them is written.
    std::unordered_map<std::string_view, std::string_view> regionOfGroup;
    for (const cdb::shape* region : m_view->shapes(cdb::Layer::Regions))
        regionOfGroup.emplace(stringProp(*region, "group"), stringProp(*region, "name", "unnamed"));

    cppStreamWriter& out = *m_out;
    out << "GROUPS " << grouping.groups.size() << " ;\n";
    for (const auto& [name, members] : grouping.groups) {
        out << "- " << name << '\n';
        for (const cdb::inst* member : members)
            out << "    " << member->name() << '\n';
        // A group without a region still needs its closing semicolon, so both branches end the
        // statement.
        if (const auto region = regionOfGroup.find(name); region != regionOfGroup.end())
            out << "    + REGION " << region->second << " ;\n";
        else
            out << "    ;\n";
    }
    out << "END GROUPS\n";
}
