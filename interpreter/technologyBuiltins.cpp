// The sections of display and technology files. A row is passed over while no row has given it a name.

#include "interpreter/technologyBuiltins.h"

namespace skill {

std::vector<Row> rowsOf(const Objects& objects)
{
    std::vector<Row> rows;
    for (const skill_obj* object : objects) {
        if (is(object, SKILL_LIST))
            rows.emplace_back(object);
    }
    return rows;
}

cdb::techFile& technologyOf(const Call& call)
{
    if (!call.interp.clientData)
        fail(call.interp, "There is no technology file to store into");
    return *static_cast<cdb::techFile*>(call.interp.clientData);
}

int layerNamed(cdb::techFile& tech, std::string_view name, std::string_view purpose)
{
    return name.empty() ? -1 : tech.createLayer(name, purpose);
}

namespace {

skill_obj* skill_tf_ignore(const Call& call)
{
    return call.interp.t;
}

skill_obj* skill_tf_foundry(const Call& /*call*/)
{
    return nullptr;
}

skill_obj* skill_tf_section(const Call& call)
{
    return call.run(call.arguments);
}

// The display file. The first field of a row names a device; all devices share the tables.

// ( device name red green blue )
skill_obj* skill_tf_drDefineColor(const Call& call)
{
    cdb::techFile& tech = technologyOf(call);
    std::string_view name;
    double red = 0;
    double green = 0;
    double blue = 0;
    const auto channel = [](double value) { return uint8_t(dbTruncate(value)); };
    for (Row row : rowsOf(call.arguments)) {
        row.skip(SKILL_SYMBOL).symbol(name).number(red).number(green).number(blue);
        if (!name.empty())
            tech.insertColorTable(name, {channel(red), channel(green), channel(blue)});
    }
    return nullptr;
}

std::vector<uint8_t> pixelsOf(const Row& row)
{
    std::vector<uint8_t> pixels;
    for (const skill_obj* element : row.rest()) {
        if (is(element, SKILL_NUMBER))
            pixels.push_back(uint8_t(dbTruncate(numberOf(*element))));
    }
    return pixels;
}

// ( device name ( ( pixels ) ... ) )
skill_obj* skill_tf_drDefineStipple(const Call& call)
{
    constexpr size_t largestStipple = 256;
    const auto wholeBytes = [](size_t pixels) { return int(pixels + 7) / 8 * 8; };
    cdb::techFile& tech = technologyOf(call);
    std::string_view name;
    for (Row row : rowsOf(call.arguments)) {
        const Objects bitmap = Row(row.skip(SKILL_SYMBOL).symbol(name).take(SKILL_LIST)).rest();
        io::PixelRows pixels;
        for (const Row& pixelRow : rowsOf(bitmap))
            pixels.push_back(pixelsOf(pixelRow));
        if (pixels.empty())
            continue;
        const size_t width = pixels.front().size();
        if (std::max(width, bitmap.size()) > largestStipple)
            fail(call.interp, "Stipple %s is too large", std::string(name).c_str());
        tech.addStipple(name, io::packStipple(pixels, wholeBytes(width), wholeBytes(bitmap.size())));
    }
    return nullptr;
}

// ( device name width ( dashes ) )
skill_obj* skill_tf_drDefineLineStyle(const Call& call)
{
    cdb::techFile& tech = technologyOf(call);
    std::string_view name;
    double width = 0;
    for (Row row : rowsOf(call.arguments)) {
        row.skip(SKILL_SYMBOL).symbol(name).number(width);
        if (!name.empty())
            tech.addLine(name, {dbTruncate(width), io::penStyleOf(name).value_or(cdb::PenStyle::Solid)});
    }
    return nullptr;
}

// ( device name stipple lineStyle fillColour outlineColour )
skill_obj* skill_tf_drDefinePacket(const Call& call)
{
    cdb::techFile& tech = technologyOf(call);
    std::string_view name, stipple, lineStyle, fill, outline;
    for (Row row : rowsOf(call.arguments)) {
        row.skip(SKILL_SYMBOL).symbol(name).symbol(stipple).symbol(lineStyle).symbol(fill).symbol(outline);
        if (!name.empty()) {
            tech.insertPacketTable(name, {std::string(stipple), std::string(lineStyle), std::string(fill),
                                          std::string(outline)});
        }
    }
    return nullptr;
}

// Controls

// ( name value )
skill_obj* skill_tf_techParams(const Call& call)
{
    for (Row row : rowsOf(call.arguments)) {
        skill_obj* name = row.take(SKILL_SYMBOL);
        skill_obj* value = row.take();
        if (is(value, SKILL_NUMBER) || is(value, SKILL_STRING))
            assign(call.interp, name, makeAtom(call.interp, value->kind, value->text));
        else if (is(value, SKILL_LIST))
            assign(call.interp, name, makeList(call.interp, value->cells));
        else if (is(value, SKILL_SYMBOL))
            assign(call.interp, name, value);
    }
    return nullptr;
}

// ( grid )
skill_obj* skill_tf_mfgGridResolution(const Call& call)
{
    cdb::techFile& tech = technologyOf(call);
    for (Row row : rowsOf(call.arguments)) {
        if (const skill_obj* grid = row.take(SKILL_NUMBER))
            tech.setMfgGrid(numberOf(*grid));
    }
    return nullptr;
}

// Layers

std::optional<lyrFillType> fillTypeOf(std::string_view stippleName)
{
    const std::string name = cppToLower(stippleName);
    if (name == "solid")
        return lyrFillType::Solid;
    if (name == "outline" || name == "empty" || name == "blank")
        return lyrFillType::Outline;
    return name == "x" ? std::optional(lyrFillType::Cross) : std::nullopt;
}

/// Has the layer drawn as the packet says; reports a packet or a colour that is missing.
bool applyPacket(cdb::techFile& tech, int layer, std::string_view name)
{
    const cdb::Packet* packet = tech.lookupPacketTable(name);
    if (!packet) {
        db::error("Packet %s not found!\n", std::string(name).c_str());
        return false;
    }
    const auto color = tech.lookupColorTable(packet->fillColor);
    if (!color) {
        db::error("Colour %s not found!\n", packet->fillColor.c_str());
        return false;
    }
    tech.setStipple(layer, packet->stipple);
    tech.setLine(layer, packet->lineStyle);
    cdb::Layer& record = tech.editLayer(layer);
    record.color = *color;
    record.fillType = fillTypeOf(packet->stipple).value_or(record.fillType);
    return true;
}

// ( layer purpose packet visible selectable changeable draggable valid )
skill_obj* skill_tf_techDisplays(const Call& call)
{
    enum { Visible, Selectable, Changeable, Draggable, Valid, FlagCount };
    cdb::techFile& tech = technologyOf(call);
    std::string_view name, purpose, packet;
    bool flags[FlagCount] = {};
    for (Row row : rowsOf(call.arguments)) {
        row.symbol(name).symbol(purpose).symbol(packet);
        for (bool& flag : flags) {
            if (const skill_obj* symbol = row.take(SKILL_SYMBOL))
                flag = skill_symbol_value(symbol) == call.interp.t;
        }
        const int layer = purpose.empty() ? -1 : layerNamed(tech, name, purpose);
        if (layer < 0)
            continue;
        cdb::Layer& record = tech.editLayer(layer);
        record.visible = flags[Visible];
        record.selectable = flags[Selectable];
        if (applyPacket(tech, layer, packet))
            record.defined = flags[Valid];
    }
    return nullptr;
}

/// Reads rows of the form ( layer "word" ).
skill_obj* readLayerWords(const Call& call, void (*apply)(cdb::Layer&, std::string_view word))
{
    cdb::techFile& tech = technologyOf(call);
    std::string_view name, word;
    for (Row row : rowsOf(call.arguments)) {
        row.symbol(name).string(word);
        apply(tech.editLayer(layerNamed(tech, name)), word);
    }
    return nullptr;
}

skill_obj* skill_tf_functions(const Call& call)
{
    return readLayerWords(call, [](cdb::Layer& layer, std::string_view function) {
        layer.type = io::layerTypeOf(function, {"nplus", "pplus"}).value_or(layer.type);
    });
}

skill_obj* skill_tf_routingDirections(const Call& call)
{
    return readLayerWords(call, [](cdb::Layer& layer, std::string_view direction) {
        if (direction == "horizontal")
            layer.direction = db_RouteDir::Horizontal;
        else if (direction == "vertical")
            layer.direction = db_RouteDir::Vertical;
        else if (direction == "none")
            layer.direction = db_RouteDir::None;
    });
}

// Rules. A row without a plain value, one with a table for instance, stores nothing.

// ( rule "layer" value )
skill_obj* skill_tf_spacings(const Call& call)
{
    cdb::techFile& tech = technologyOf(call);
    std::string_view rule, name;
    for (Row row : rowsOf(call.arguments)) {
        const skill_obj* value = row.symbol(rule).string(name).take(SKILL_NUMBER);
        const int layer = layerNamed(tech, name);
        if (!value || layer < 0)
            continue;
        if (rule == "minWidth")
            io::setRule(tech, io::LayerRule::Width, rule, layer, numberOf(*value));
        else if (rule == "minSpace" || rule == "minSpacing" || rule == "minSameNetSpacing" ||
                 rule == "minViaSpacing")
            io::setRule(tech, io::LayerRule::Spacing, rule, layer, numberOf(*value));
        else if (rule == "minArea")
            io::setRule(tech, io::LayerRule::Area, rule, layer, numberOf(*value));
    }
    return nullptr;
}

/// A number or, where a pair may stand, the larger of two.
std::optional<double> ruleValue(const skill_obj* value, bool mayBePair)
{
    if (is(value, SKILL_NUMBER))
        return numberOf(*value);
    Row pair(mayBePair ? value : nullptr);
    const skill_obj* first = pair.take(SKILL_NUMBER);
    const skill_obj* second = pair.take(SKILL_NUMBER);
    return second && pair.atEnd() ? std::optional(std::max(numberOf(*first), numberOf(*second)))
                                  : std::nullopt;
}

// ( rule "layer" "layer" value )
skill_obj* skill_tf_orderedSpacings(const Call& call)
{
    cdb::techFile& tech = technologyOf(call);
    std::string_view rule, firstName, secondName;
    for (Row row : rowsOf(call.arguments)) {
        row.symbol(rule).string(firstName).string(secondName);
        const auto value = ruleValue(row.take(), rule == "minOppExtension");
        const int first = layerNamed(tech, firstName);
        const int second = layerNamed(tech, secondName);
        if (!value || first < 0 || second < 0)
            continue;
        if (rule == "minExtensionDistance")
            io::setRule(tech, io::PairRule::Extension, rule, first, second, *value);
        else if (rule == "minOverlapDistance" || rule == "minOppExtension")
            io::setRule(tech, io::PairRule::Enclosure, rule, first, second, *value);
        else if (rule == "minSpacing")
            io::setRule(tech, io::PairRule::Spacing, rule, first, second, *value);
    }
    return nullptr;
}

// ( "group" [override] calls... )
skill_obj* skill_tf_constraintGroups(const Call& call)
{
    for (Row row : rowsOf(call.arguments)) {
        const skill_obj* group = row.take(SKILL_STRING);
        if (!group)
            continue;
        db::info("Found group constraint %s\n", group->text);
        if (row.nextIs(SKILL_SYMBOL))
            row.take();
        if (cppIsEqual(group->text, "foundry") && row.nextIs(SKILL_LIST))
            call.run(row.rest());
    }
    return nullptr;
}

} // namespace

void addTechnologyBuiltins(skill_interp& interp)
{
    define<skill_tf_section>(interp, "controls", "layerDefinitions", "layerRules", "viaDefs", "devices");
    define<skill_tf_drDefineColor>(interp, "drDefineColor");
    define<skill_tf_drDefineStipple>(interp, "drDefineStipple");
    define<skill_tf_drDefineLineStyle>(interp, "drDefineLineStyle");
    define<skill_tf_drDefinePacket>(interp, "drDefinePacket");
    define<skill_tf_techParams>(interp, "techParams");
    define<skill_tf_mfgGridResolution>(interp, "mfgGridResolution");
    define<skill_tf_techDisplays>(interp, "techDisplays");
    define<skill_tf_functions>(interp, "functions");
    define<skill_tf_routingDirections>(interp, "routingDirections");
    define<skill_tf_standardViaDefs>(interp, "standardViaDefs");
    define<skill_tf_constraintGroups>(interp, "constraintGroups");
    define<skill_tf_foundry>(interp, "foundry");
    define<skill_tf_spacings>(interp, "spacings");
    define<skill_tf_orderedSpacings>(interp, "orderedSpacings");
    define<skill_tf_multipartPathTemplates>(interp, "multipartPathTemplates");
    define<skill_tf_ignore>(
        interp, "drDefineDisplay", "techVersion", "viewTypeUnits", "refTechLibs", "processFamily",
        "distanceMeasure", "techPurposes", "techLayers", "techLayerPurposePriorities", "techLayerProperties",
        "techDerivedLayers", "equivalentLayers", "mfgResolutions", "incompatibleLayers", "stampLabelLayers",
        "labelLayers", "currentDensity", "currentDensityTables", "cutClasses", "customViaDefs",
        "standardViaVariants", "customViaVariants", "memberConstraintGroups", "interconnect", "routingGrids",
        "spacingTables", "antennaModels", "electrical", "orderedElectrical", "viaStackingLimits",
        "cdsViaDevice", "extractMOS", "extractRES", "tcCreateCDSDeviceClass", "ruleContactDevice", "leRules",
        "viaSpecs");
}

} // namespace skill
