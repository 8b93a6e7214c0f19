// The layer-purpose pairs that the LEF reader makes, with their looks and their rules.
#include "translators/lefdef/io_LefIn.h"

#include <cmath>

using namespace LefDefParser;

namespace {

// The match is exact, case included; any other word, an empty one too, gives Other.
lyrType layerTypeNamed(std::string_view word)
{
    return word == "CUT"           ? lyrType::Cut
           : word == "ROUTING"     ? lyrType::Routing
           : word == "MASTERSLICE" ? lyrType::Masterslice
           : word == "OVERLAP"     ? lyrType::Overlap
                                   : lyrType::Other;
}

/// A name that begins with M is taken for a metal, and coloured by the first of the digits 1 to 9 and 0 that
/// it holds.
cdb::Color pinColour(std::string_view layerName)
{
    static constexpr std::pair<char, cdb::Color> metalColours[] = {
        {'1', {0, 0, 255}},    {'2', {255, 0, 0}},    {'3', {0, 255, 0}},   {'4', {170, 85, 255}},
        {'5', {255, 170, 0}},  {'6', {85, 255, 255}}, {'7', {255, 255, 0}}, {'8', {255, 170, 255}},
        {'9', {255, 170, 85}}, {'0', {85, 255, 0}},
    };
    // The table's order decides, not the digit's place in the name: M10 holds both 1 and 0 and
    // gets the colour of 1, and so does M21. A name without a leading m or without a digit falls
    // through to the default colour.
    for (const auto& [digit, colour] : metalColours) {
        if (cppStartsWithNoCase(layerName, "m") && layerName.find(digit) != std::string_view::npos)
            return colour;
    }
    return {};
}

} // namespace

/// A pair that exists keeps its looks.
int io_LefIn::styledLayer(std::string_view name, std::string_view purpose, cdb::Color colour,
                          const char* stipple, bool crossed) const
{
    // This has to come before layerOf, which also makes a missing pair, so that afterwards a new
    // pair could not be told from an old one.
    if (const int existing = tech().getLayerNum(name, purpose); existing >= 0)
        return existing;
    const int number = layerOf(name, purpose);
    cdb::Layer& layer = tech().editLayer(number);
    layer.color = {colour.red, colour.green, colour.blue};
    // The cross wins over a stipple. A stipple that the technology does not have leaves the fill
    // as the new layer came.
    if (crossed) {
        layer.fillType = lyrFillType::Cross;
    } else if (stipple && tech().getStipple(stipple)) {
        layer.fillType = lyrFillType::Stipple;
        layer.stippleName = stipple;
    }
    return number;
}

int io_LefIn::pinLayer(std::string_view name) const
{
    // The colour by digit shows only where parseLayer has not made the pin pair already; otherwise
    // the layer's own colour stays.
    return styledLayer(name, "pin", pinColour(name), "dots2");
}

int io_LefIn::obstructionLayer(std::string_view name) const
{
    return styledLayer(name, "boundary", tech().getColour(name), "brick");
}

void io_LefIn::parseLayer(const lefiLayer& record)
{
    if (record.width && *record.width < 0)
        db::warn("%sNegative WIDTH %g of layer %s\n", position().c_str(), *record.width, record.name.c_str());
    const lyrType type = layerTypeNamed(record.type);
    const bool isRouting = type == lyrType::Routing;
    const bool isCut = type == lyrType::Cut;
    const cdb::Color colour = tech().getColour(record.name);
    const int net = styledLayer(record.name, "net", colour, isRouting ? "zagl" : nullptr, isCut);
    const int pin = styledLayer(record.name, "pin", colour, isRouting ? "dots2" : nullptr, isCut);
    const int drawing = styledLayer(record.name, "drawing", colour);
    const int boundary = styledLayer(record.name, "boundary", colour, "brick");

    // Types are set, and the rules below too, even on pairs that existed before, so a second LEF
    // keeps the looks of a layer but can change its type and rules.
    tech().editLayer(net).type = type;
    tech().editLayer(pin).type = isRouting || isCut ? lyrType::Pin : lyrType::Other;
    tech().editLayer(drawing).type = lyrType::Other;
    tech().editLayer(boundary).type = isRouting || isCut ? lyrType::Boundary : lyrType::Other;

    if (isRouting || isCut) {
        // The drawing pair is left out and keeps the rules it has.
        for (const int layer : {net, pin, boundary})
            setLayerRules(tech().editLayer(layer), record);
    }
    if (isRouting) {
        // Without a WIDTH the segment width is 0. The halves are whole numbers, so a width of 140
        // gives 70 on each side, and 141 gives 70 as well.
        const int width = toDbu(record.width.value_or(0));
        library().segParams.push_back({net, {width, cdb::PathStyle::HalfWidth, width / 2, width / 2}});
    }
    // This follows setLayerRules so that a table's width replaces WIDTH on the net pair. The pin
    // and boundary pairs and the segment parameters above keep the plain WIDTH.
    for (const lefiLayer::Property& property : record.properties) {
        if (property.name == "LEF58_WIDTHTABLE" || property.name == "LEF_CDN_WIDTHTABLE")
            setTableWidths(tech().editLayer(net), property.value);
    }
}

// A value that the record lacks leaves the layer's present one alone. A cut layer takes only width
// and spacing.
void io_LefIn::setLayerRules(cdb::Layer& layer, const lefiLayer& record) const
{
    if (record.width)
        layer.width = toDbu(*record.width);
    if (record.spacing)
        layer.spacing = toDbu(*record.spacing);
    if (record.type != "ROUTING")
        return;
    // The direction has to be set before the pitch, which depends on it: with pitches 0.2 and 0.3
    // a vertical layer takes the x pitch, 0.2, and any other the y pitch, 0.3. Without a direction
    // in the record, the one that the layer already has decides.
    if (!record.direction.empty())
        layer.direction = record.direction == "VERTICAL" ? db_RouteDir::Vertical : db_RouteDir::Horizontal;
    // Of two pitches, the one between the tracks of the preferred direction.
    if (record.pitch)
        layer.pitch = toDbu(layer.direction == db_RouteDir::Vertical ? record.pitch->x : record.pitch->y);
    layer.resistance = record.resistance.value_or(layer.resistance);
    layer.areaCap = record.capacitance.value_or(layer.areaCap);
    layer.edgeCap = record.edgeCap.value_or(layer.edgeCap);
}

/// The first width of a table is the default one, in the preferred direction or across it.
void io_LefIn::setTableWidths(cdb::Layer& layer, std::string_view tables) const
{
    // One property may hold several tables, each handled by itself. "WIDTHTABLE 0.05 0.1
    // WRONGDIRECTION" sets the wrong-way width to 0.05 micron, and without the last word the same
    // table sets the normal width. Of two tables for the same direction the later one stays.
    for (const std::string_view table : cppSplit(tables, "\n;")) {
        const std::vector<std::string_view> words = cppSplit(table);
        if (words.size() < 2 || words[0] != "WIDTHTABLE")
            continue;
        // A second word that is no number, or is infinite or not-a-number, leaves both widths as
        // they are.
        if (const auto width = cppToNumber<double>(words[1]); width && std::isfinite(*width))
            (words.back() == "WRONGDIRECTION" ? layer.wrongWayWidth : layer.width) = toDbu(*width);
    }
}
