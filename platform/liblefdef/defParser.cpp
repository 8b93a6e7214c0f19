// The grammar of DEF, but for the nets.
#include "liblefdef/defGrammar.h"

namespace LefDefParser {
namespace {

/// In the order of `defiOrient` and `defiSection`.
constexpr std::string_view orientWords[] = {"N", "W", "S", "E", "FN", "FW", "FS", "FE"};
// The index of a word is its `defiSection`: `statement()` casts the index to the enum and
// `defiSectionStr()` casts it back. A new section needs its word at the same place in both lists.
constexpr const char* sectionWords[] = {"VIAS", "STYLES",    "NONDEFAULTRULES", "REGIONS", "COMPONENTS",
                                        "PINS", "BLOCKAGES", "SPECIALNETS",     "NETS",    "GROUPS"};

// What is skipped, with what later versions have dropped.
// clang-format off
const Keywords otherStatements = {
    "VERSION", "NAMESCASESENSITIVE", "TECHNOLOGY", "GCELLGRID", "COMPONENTMASKSHIFT", "ARRAY", "FLOORPLAN",
    "SITE", "CANPLACE", "CANNOTOCCUPY", "&DEFINE"};
const Keywords otherSections = {
    "PROPERTYDEFINITIONS", "PINPROPERTIES", "SLOTS", "FILLS", "SCANCHAINS", "DEFAULTCAP", "IOTIMINGS",
    "CONSTRAINTS", "ASSERTIONS", "TIMINGDISABLES", "PARTITIONS", "FLOORPLANCONSTRAINTS"};
const Keywords otherComponentOptions = {
    "PROPERTY", "WEIGHT", "REGION", "HALO", "ROUTEHALO", "MASKSHIFT", "EEQMASTER", "GENERATE", "FOREIGN"};
const Keywords otherPinOptions = {"ANTENNA", "NETEXPR", "SUPPLYSENSITIVITY", "GROUNDSENSITIVITY"};
// clang-format on

} // namespace

const char* defiOrientStr(defiOrient orient)
{
    // The views are built from whole string literals, so `data()` ends in a null character, as a C
    // string must.
    return orientWords[static_cast<size_t>(orient)].data();
}

const char* defiSectionStr(defiSection section)
{
    return sectionWords[static_cast<size_t>(section)];
}

int defrRead(const Input& input, defrCallbacks& callbacks)
{
    DefGrammar grammar(input, callbacks);
    return grammar.run(callbacks, [&] { grammar.design(); });
}

// Reads statements up to the END that closes the design. `section()` takes the END of its own
// block, so an END met here belongs to the design. What stands behind END DESIGN is not read.
void DefGrammar::design()
{
    while (!accept("END"))
        statement();
    expect("DESIGN");
    m_callbacks.parseDesignEnd();
}

void DefGrammar::statement()
{
    // The index of the matching word is the kind of section: VIAS at 0 becomes
    // `defiSection::Vias`, GROUPS at 9 becomes `defiSection::Groups`.
    for (size_t kind = 0; kind < std::size(sectionWords); ++kind) {
        if (accept(sectionWords[kind]))
            return section(defiSection(kind));
    }
    if (accept("ROW"))
        row();
    else if (accept("TRACKS"))
        tracks();
    else if (accept("DESIGN"))
        m_callbacks.parseDesign(ended(std::string(name("a design name"))));
    else if (accept("UNITS"))
        units();
    else if (accept("DIEAREA"))
        m_callbacks.parseDieArea(ended(points(2)));
    else if (accept("DIVIDERCHAR"))
        m_callbacks.parseDividerChar(ended(std::string(text())));
    else if (accept("BUSBITCHARS"))
        m_callbacks.parseBusBitChars(ended(std::string(text())));
    else
        skipDesignStatement();
}

void DefGrammar::skipDesignStatement()
{
    if (atAny(otherSections)) {
        const std::string sectionName = keyword("a section");
        // The word behind the section's name is its count. "FILLS 12" has geometry that gets lost,
        // so it is reported, while "FILLS 0" loses nothing and stays silent.
        if ((sectionName == "FILLS" || sectionName == "SLOTS") && !at("0"))
            reportSkipped(sectionName);
        skipBlock(sectionName);
    } else if (accept("HISTORY")) {
        skipFreeText();
    } else if (accept("BEGINEXT")) {
        // An extension can hold text of any form, semicolons included, so its end is found by
        // ENDEXT and not by a semicolon.
        skipThrough("ENDEXT");
    } else if (atAny(otherStatements)) {
        skipStatement();
    } else {
        // A word from none of the lists is refused, since nothing tells whether it opens a single
        // statement or a whole block.
        fail("a DEF statement or END DESIGN");
    }
}

void DefGrammar::units()
{
    expect("DISTANCE");
    expect("MICRONS");
    m_callbacks.parseUnits(ended(number()));
}

// Without DO a row is one site: `xNum` and `yNum` stay 1 and `step` stays (0, 0). "DO 100 BY 1
// STEP 380 0" sets them to 100, 1 and (380, 0).
void DefGrammar::row()
{
    defiRow row;
    row.name = name("a row name");
    row.site = name("a site name");
    row.origin = pair();
    row.orient = orient();
    if (accept("DO")) {
        row.xNum = integer();
        expect("BY");
        row.yNum = integer();
        if (accept("STEP"))
            row.step = pair();
    }
    // `nextOption()` takes the closing semicolon when it returns false, so the record goes to the
    // callback without `ended()`. The other records that loop over options do the same.
    while (nextOption())
        skipOneOf({"PROPERTY"}, "PROPERTY");
    m_callbacks.parseRows(row);
}

void DefGrammar::tracks()
{
    defiTrack tracks;
    if (!atAny({"X", "Y"}))
        fail("X or Y");
    tracks.axis = keyword("an axis");
    tracks.start = number();
    expect("DO");
    tracks.count = number();
    expect("STEP");
    tracks.step = number();
    // The mask is read to get past it; `defiTrack` has no field for it.
    if (accept("MASK")) {
        integer();
        accept("SAMEMASK");
    }
    if (accept("LAYER")) {
        while (!at(";"))
            tracks.layers.emplace_back(name("a layer name or \";\""));
    }
    m_callbacks.parseTracks(ended(tracks));
}

// The count is the one that the file announces. It is passed on before the records are read and is
// not compared with their number, so a callback can take it as a hint but not as a promise.
void DefGrammar::section(defiSection kind)
{
    m_callbacks.parseSectionStart(kind, ended(integer()));
    // Each record reads through its own semicolon, which leaves "-" or END as the next word.
    while (accept("-"))
        record(kind);
    if (!accept("END"))
        fail("\"-\" or END " + std::string(defiSectionStr(kind)));
    expect(defiSectionStr(kind));
    m_callbacks.parseSectionEnd(kind);
}

void DefGrammar::record(defiSection kind)
{
    // With no default label, a compiler can warn when a new `defiSection` has no case here.
    switch (kind) {
    case defiSection::Vias:
        return via();
    case defiSection::Styles:
        return style();
    case defiSection::NonDefaultRules:
        return nonDefaultRule();
    case defiSection::Regions:
        return region();
    case defiSection::Components:
        return component();
    case defiSection::Pins:
        return pin();
    case defiSection::Blockages:
        return blockage();
    case defiSection::SpecialNets:
        return net(true);
    case defiSection::Nets:
        return net(false);
    case defiSection::Groups:
        return group();
    }
}

void DefGrammar::via()
{
    defiVia via;
    via.name = name("a via name");
    while (nextOption()) {
        if (accept("RECT")) {
            via.rects.push_back(layerShape(true));
        } else if (accept("POLYGON")) {
            // The polygon is still parsed, because that is how the reader gets past it; the
            // resulting shape is dropped.
            reportSkipped("POLYGON in a via");
            layerShape(false);
        } else if (acceptAny({"PATTERN", "PATTERNNAME"})) {
            via.cutPattern = name("a pattern");
        } else if (accept("VIARULE")) {
            name("a rule name");
            // From here on the options of a generated via are accepted. Before VIARULE, a word
            // such as CUTSIZE reaches `skipOneOf()` with an empty list and is refused.
            via.rule = defiVia::Rule();
        } else if (!via.rule || !viaRuleOption(*via.rule)) {
            skipOneOf({}, "an option of a via");
        }
    }
    // LAYERS sets the three layer names together, so testing the cut layer tells whether the
    // statement was there. The test has to wait for the end of the via because the options come in
    // any order.
    if (via.rule && via.rule->cutLayer.empty())
        fail("LAYERS in via " + via.name + " before this");
    m_callbacks.parseVias(via);
}

// Returns false without taking a word when the option is not one of a via rule, so that the caller
// can treat the same word as an error or an extension.
bool DefGrammar::viaRuleOption(defiVia::Rule& rule)
{
    if (accept("CUTSIZE")) {
        rule.cutSize = pair();
    } else if (accept("LAYERS")) {
        for (std::string* layer : {&rule.bottomLayer, &rule.cutLayer, &rule.topLayer})
            *layer = name("a layer name");
    } else if (accept("CUTSPACING")) {
        rule.cutSpacing = pair();
    } else if (accept("ENCLOSURE")) {
        // The bottom layer's pair comes first: "ENCLOSURE 10 20 30 40" gives (10, 20) for the
        // bottom and (30, 40) for the top. OFFSET has the same order.
        rule.bottomEnclosure = pair();
        rule.topEnclosure = pair();
    } else if (accept("ROWCOL")) {
        rule.rows = integer();
        rule.columns = integer();
    } else if (accept("ORIGIN")) {
        rule.origin = pair();
    } else if (accept("OFFSET")) {
        rule.bottomOffset = pair();
        rule.topOffset = pair();
    } else {
        return false;
    }
    return true;
}

void DefGrammar::style()
{
    expect("STYLE");
    // A braced list is evaluated from left to right, so the style number is read before the
    // polygon. Arguments of an ordinary function call would have no such order.
    m_callbacks.parseStyle(ended(defiStyles{integer(), points(2)}));
}

void DefGrammar::nonDefaultRule()
{
    defiNonDefault rule;
    rule.name = name("a rule name");
    while (nextOption()) {
        if (accept("LAYER"))
            rule.layers.push_back(ruleLayer());
        else
            skipOneOf({"HARDSPACING", "VIA", "MINCUTS", "PROPERTY"}, "an option of a non-default rule");
    }
    m_callbacks.parseNonDef(rule);
}

// WIDTH is required and comes first. The other values follow without a "+" and in any order, and
// the first word that is none of them is left for `nextOption()`.
defiNonDefault::Layer DefGrammar::ruleLayer()
{
    defiNonDefault::Layer layer;
    layer.name = name("a layer name");
    expect("WIDTH");
    layer.width = integer();
    while (true) {
        if (accept("DIAGWIDTH"))
            layer.diagWidth = integer();
        else if (accept("SPACING"))
            layer.spacing = integer();
        else if (accept("WIREEXT"))
            layer.wireExtension = integer();
        else
            return layer;
    }
}

void DefGrammar::region()
{
    defiRegion region;
    region.name = name("a region name");
    // A region has at least one rectangle. Corners are read in pairs, so an odd number of points
    // fails at the missing partner.
    do
        region.rects.push_back({point(), point()});
    while (at("("));
    while (nextOption()) {
        if (accept("TYPE"))
            region.type = keyword("FENCE or GUIDE");
        else
            skipOneOf({"PROPERTY"}, "an option of a region");
    }
    m_callbacks.parseRegion(region);
}

void DefGrammar::component()
{
    defiComponent component;
    component.id = name("a component name");
    component.name = name("a macro name");
    // Old files list the nets of the macro's pins here.
    while (!atAny({"+", ";", "-", "END"}))
        name("\"+\" or \";\"");
    while (nextOption()) {
        if (accept("SOURCE"))
            component.source = keyword("a source");
        else if (!acceptPlacement(component.placement))
            skipOneOf(otherComponentOptions, "an option of a component");
    }
    m_callbacks.parseComponent(component);
}

void DefGrammar::pin()
{
    defiPin pin;
    pin.pinName = name("a pin name");
    expect("+");
    expect("NET");
    pin.netName = name("a net name");
    // The first port exists before any option is read. `ports.back()` is therefore valid below,
    // and the shapes of a pin without PORT have a place to go.
    pin.ports.emplace_back();
    while (nextOption()) {
        if (accept("SPECIAL")) {
            pin.special = true;
        } else if (accept("DIRECTION")) {
            pin.direction = keyword("a direction");
        } else if (accept("USE")) {
            pin.use = keyword("a use");
        } else if (accept("PORT")) {
            // PORT opens a new port only when the current one has a rectangle or a placement. The
            // first PORT thus fills the port made above, and a pin with two PORT statements, both
            // with shapes, ends with two ports and not three.
            if (!pin.ports.back().rects.empty() || pin.ports.back().placement.status != defiPlacement::None)
                pin.ports.emplace_back();
        } else if (!portOption(pin.ports.back())) {
            skipOneOf(otherPinOptions, "an option of a pin");
        }
    }
    m_callbacks.parsePin(pin);
}

bool DefGrammar::portOption(defiPin::Port& port)
{
    if (accept("LAYER")) {
        defiShape& rect = port.rects.emplace_back();
        rect.layer = name("a layer name");
        // These values are read and dropped, so the `mask` of a pin's rectangle stays 0.
        while (acceptAny({"MASK", "SPACING", "DESIGNRULEWIDTH"}))
            integer();
        rect.points = {point(), point()};
    } else if (atAny({"POLYGON", "VIA"})) {
        reportSkipped(keyword("a shape") + " in a pin");
        skipOption();
    } else {
        return acceptPlacement(port.placement);
    }
    return true;
}

void DefGrammar::blockage()
{
    std::string layer;
    if (!accept("PLACEMENT")) {
        expect("LAYER");
        layer = name("a layer name");
    }
    defiBlockage blockage;
    // Shapes stand without a "+", options behind one, so `nextOption()` does not fit here. Once
    // the "+" is taken, the last two branches look at the word behind it. For a placement blockage
    // `layer` is still empty.
    while (!accept(";")) {
        if (accept("RECT"))
            blockage.shapes.push_back({layer, {point(), point()}});
        else if (accept("POLYGON"))
            blockage.shapes.push_back({layer, points(3)});
        else if (!accept("+"))
            fail("RECT, POLYGON, \"+\" or \";\"");
        else if (acceptAny({"COMPONENT", "SPACING", "DESIGNRULEWIDTH", "MASK", "PARTIAL"}))
            name("a value");
        else if (!acceptAny({"SLOTS", "FILLS", "PUSHDOWN", "EXCEPTPGNET", "SOFT"}))
            fail("an option of a blockage");
    }
    m_callbacks.parseBlockage(blockage);
}

void DefGrammar::group()
{
    defiGroup group;
    group.name = name("a group name");
    // "-" and END stop the list too. If a semicolon is missing, `nextOption()` then reports it at
    // the next record instead of that record being read as members.
    while (!atAny({"+", ";", "-", "END"}))
        group.members.emplace_back(name("a component name"));
    while (nextOption()) {
        if (!accept("REGION"))
            skipOneOf({"PROPERTY", "SOFT"}, "an option of a group");
        else if (at("("))
            skipOption();
        else
            group.regionName = name("a region name");
    }
    m_callbacks.parseGroup(group);
}

// Returns true behind a "+", with the option's keyword next, and false once the semicolon is
// taken. A caller must not expect another semicolon after its loop.
bool DefGrammar::nextOption()
{
    if (accept("+"))
        return true;
    if (!accept(";"))
        fail("\"+\" or \";\"");
    return false;
}

void DefGrammar::skipOneOf(Keywords families, const char* expected)
{
    if (accept("BEGINEXT"))
        return skipThrough("ENDEXT");
    if (!atFamily(families))
        fail(expected);
    skipOption();
}

bool DefGrammar::acceptPlacement(defiPlacement& placement)
{
    if (accept("PLACED"))
        placement.status = defiPlacement::Placed;
    else if (accept("FIXED"))
        placement.status = defiPlacement::Fixed;
    else if (accept("COVER"))
        placement.status = defiPlacement::Cover;
    else if (accept("UNPLACED"))
        placement.status = defiPlacement::Unplaced;
    else
        return false;
    // UNPLACED may stand alone, and then point and orientation keep their values. The other states
    // need both.
    if (placement.status != defiPlacement::Unplaced || at("(")) {
        placement.point = point();
        placement.orient = orient();
    }
    return true;
}

std::optional<defiOrient> DefGrammar::acceptOrient()
{
    for (size_t code = 0; code < std::size(orientWords); ++code) {
        if (accept(orientWords[code]))
            return defiOrient(code);
    }
    return std::nullopt;
}

defiOrient DefGrammar::orient()
{
    // `fail()` does not return, which the dereference below relies on.
    const std::optional<defiOrient> found = acceptOrient();
    if (!found)
        fail("an orientation");
    return *found;
}

// A "*" repeats the coordinate of the point before. After "( 100 200 )", "( * 500 )" gives (100,
// 500), and "( 300 * )" then gives (300, 500). Since `m_lastPoint` is shared by the points read
// here, they must be read in the order of the file.
defiPoint DefGrammar::coordinates()
{
    if (!accept("*"))
        m_lastPoint.x = integer();
    if (!accept("*"))
        m_lastPoint.y = integer();
    return m_lastPoint;
}

defiPoint DefGrammar::point()
{
    expect("(");
    const defiPoint place = coordinates();
    expect(")");
    return place;
}

// Reads `least` points whatever comes next, then goes on while a "(" follows. With `points(3)` and
// two points in the file, the third call of `point()` raises the error.
defiPoints DefGrammar::points(size_t least)
{
    defiPoints list;
    while (list.size() < least || at("("))
        list.push_back(point());
    return list;
}

defiShape DefGrammar::layerShape(bool isRect)
{
    defiShape shape;
    shape.layer = name("a layer name");
    // Between the layer and the points a "+" can introduce nothing but MASK: "M1 + MASK 2 ( 0 0 )
    // ( 10 10 )" gives mask 2.
    if (accept("+")) {
        expect("MASK");
        shape.mask = integer();
    }
    shape.points = isRect ? defiPoints{point(), point()} : points(3);
    return shape;
}

} // namespace LefDefParser
