/*
 * Expands netlist format strings for an instance. `takeField` is the scanner that the expansion
 * and the listing of terminals share: each call cuts one field and the text before it off the
 * front of the view, until none is left. Terminal fields then become net names and property fields
 * become property values. The pieces are views into the caller's format, so its text must outlive
 * them.
 */
#include "libcdb/nlpFormat.h"

#include "libcdb/busbits.h"
#include "libcdb/cellView.h"

namespace cdb {
namespace {

constexpr char terminalMark = '|';
constexpr char propertyMark = '@';

/// A field of a format, and the plain text before it.
struct Field {
    std::string_view before;
    char mark;
    std::string_view name;
};

/// The position of the bracket that closes the one at `open`. Pin names may hold brackets themselves.
size_t closingBracket(std::string_view text, size_t open)
{
    // In `[|d[3]]` the depth goes 1, 2, 1, 0, so the last bracket is the match and not the one
    // after the 3. Scanning must start on an opening bracket, or the unsigned depth would wrap.
    for (size_t at = open, depth = 0; at < text.size(); ++at) {
        depth += text[at] == '[';
        if (text[at] == ']' && --depth == 0)
            return at;
    }
    return text.npos;
}

/// What stands before the first colon that is not part of a bit range.
std::string_view nameIn(std::string_view field)
{
    // In `d<3:0>:x` the first colon lies behind a `<`, so the search resumes at the `>` and the
    // name is `d<3:0>`. Without any colon the whole field is the name.
    const size_t colon = field.find(':');
    return field.substr(0, field.find('<') < colon ? field.find(':', field.find('>')) : colon);
}

/// Takes the text up to the end of the next field off `format`.
std::optional<Field> takeField(std::string_view& format)
{
    // The bound ensures that a character follows the bracket. For an empty format it wraps around
    // to `npos`, which is also what `find` returns, so the loop does not start.
    for (size_t open = format.find('['); open < format.size() - 1; open = format.find('[', open + 1)) {
        const char mark = format[open + 1];
        // Brackets without a mark are plain text and stay in `before`. A field that is never
        // closed ends the scan, which leaves it as plain text too.
        if (mark != terminalMark && mark != propertyMark)
            continue;
        const size_t close = closingBracket(format, open);
        if (close == format.npos)
            break;
        const Field field{format.substr(0, open), mark, nameIn(format.substr(open + 2, close - open - 2))};
        format.remove_prefix(close + 1);
        return field;
    }
    return std::nullopt;
}

// The two built-in names win over properties that are called the same, and a property of the
// instance hides the master's.
std::string propertyText(const inst& instance, std::string_view name)
{
    if (name == "instName")
        return instance.name();
    if (name == "cellName")
        return instance.cellName();
    const dbProp* property = instance.dbFindProp(name);
    if (!property && instance.getMaster())
        property = instance.getMaster()->dbFindProp(name);
    if (!property)
        return {};
    if (const auto* text = std::get_if<std::string>(&property->value))
        return *text;
    // `%g` keeps six significant digits, so 1234567.0 is written as 1.23457e+06.
    if (const auto* number = std::get_if<double>(&property->value))
        return cppFormat("%g", *number);
    if (const auto* integer = std::get_if<int>(&property->value))
        return std::to_string(*integer);
    return std::get<bool>(property->value) ? "1" : "0";
}

} // namespace

std::string unconnectedNet(const inst& instance, std::string_view pinName)
{
    return "unconnected_" + std::string(instance.name()) + '_' + std::string(pinName);
}

std::string nlpTerminalNets(const inst& instance, std::string_view pinName, const NetSpelling& spell,
                            const OpenNetNaming& open)
{
    // Only the names of real nets pass through `spell`; what `open` returns is written as it is.
    const auto netOn = [&](std::string_view name) {
        const instPin* terminal = instance.dbFindInstPinByName(name);
        return terminal ? spell(terminal->getNet()->name()) : open(instance, name);
    };
    const BusBits pin = busbits(pinName);
    if (!pin.isRange)
        return netOn(pinName);

    // A bus is connected as a whole or bit by bit. A narrower net is repeated.
    const instPin* whole = instance.dbFindInstPinByName(pinName);
    const BusBits net = busbits(whole ? whole->getNet()->name() : "");
    std::string nets;
    for (int bit = 0; bit < pin.numBits(); ++bit) {
        nets += bit ? " " : "";
        // A four-bit pin connected as a whole to a two-bit net takes the net's bits at positions
        // 0, 1, 0, 1. Without a whole connection each bit is looked up by its own name, so some
        // bits may be open while others are connected.
        nets += whole ? spell(net.bitName(bit % net.numBits())) : netOn(pin.bitName(bit));
    }
    return nets;
}

std::string parseNLPFormatString(const inst& instance, std::string_view format, const NetSpelling& spell,
                                 const OpenNetNaming& open)
{
    std::string line;
    while (const auto field = takeField(format)) {
        line += field->before;
        line += field->mark == terminalMark ? nlpTerminalNets(instance, field->name, spell, open)
                                            : propertyText(instance, field->name);
    }
    // `format` is a local view that `takeField` has shortened, so what remains is the text behind
    // the last field.
    return line += format;
}

// A terminal that the format names twice is listed twice; property fields are skipped.
std::vector<std::string_view> nlpTerminals(std::string_view format)
{
    std::vector<std::string_view> names;
    while (const auto field = takeField(format)) {
        if (field->mark == terminalMark)
            names.push_back(field->name);
    }
    return names;
}

} // namespace cdb
