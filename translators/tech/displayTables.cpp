/*
 * Collects the colours, stipples, line styles and packets of a display file in tables keyed by
 * name, and turns them into the fill settings of technology layers. Rows are added first and
 * looked up afterwards, so a packet may name a stipple that is defined further down. A repeated
 * colour ends the read, while the other tables warn and keep the first definition. When a layer is
 * given its packet, the fill style and stipple name together choose a fill type, and a drawn
 * stipple is then tiled to full size and handed to the technology.
 */
#include "translators/tech/displayTables.h"

#include "libcpp/cpp_exception.h"

#include <bit>

namespace io::tech {
namespace {

// Stipple sizes are powers of two from 4 up to this, so each divides it and a tiled pattern
// repeats without a seam.
constexpr size_t largestStipple = 32;

/// The runs of words after `name`. A run ends at a bracket and at the end of its line.
std::vector<Item> pixelRuns(Item row, Item name)
{
    // The distance between the two pointers has a meaning only if `name` is an item inside `row`,
    // over the same tokens. It is taken to be a single token.
    const auto tokens = row.tokens().subspan(name.tokens().data() + 1 - row.tokens().data());
    std::vector<Item> runs;
    for (size_t start = 0, end = 1; start < tokens.size(); start = end++) {
        if (tokens[start].kind != Token::Word)
            continue;
        // Brackets are not needed to tell rows apart: a word that starts a line also starts a new
        // run.
        while (end < tokens.size() && tokens[end].kind == Token::Word && !tokens[end].startsLine)
            ++end;
        // A word standing alone counts as pixels only on the line of the name; on a later line it
        // is passed over.
        if (end - start >= 2 || tokens[start].line == name.line())
            runs.emplace_back(tokens.subspan(start, end - start));
    }
    return runs;
}

/// The pattern repeated over the largest size.
cdb::Stipple tiled(const stipplePattern& pattern)
{
    PixelRows rows(largestStipple);
    for (size_t y = 0; y < largestStipple; ++y) {
        // For a pattern of 8, column 11 repeats column 3. Only the lowest bit of a pixel counts,
        // so 2 is blank and 3 is set.
        for (size_t x = 0; x < largestStipple; ++x)
            rows[y].push_back(pattern.rows[y % pattern.size][x % pattern.size] & 1);
    }
    return packStipple(rows, largestStipple, largestStipple);
}

std::optional<lyrFillType> fillTypeOf(const packetDef& packet)
{
    const std::string& style = packet.fillStyle;
    // With these two styles the stipple's name decides, and some names stand for a plain fill.
    // Style "stipple" with "blank" gives an outline, and with "dots" a stipple; "dots" as the
    // style itself is unknown and gives nothing.
    const bool goesByStipple = style == "outlineStipple" || style == "stipple";
    const std::string& word = goesByStipple ? packet.stipple : style;
    if (word == "solid")
        return lyrFillType::Solid;
    if (word == "X")
        return lyrFillType::Cross;
    if (word == "empty" || word == (goesByStipple ? "blank" : "outline"))
        return lyrFillType::Outline;
    return goesByStipple ? std::optional(lyrFillType::Stipple) : std::nullopt;
}

template <class Value>
const Value* lookUp(const cppStringMap<Value>& table, std::string_view name)
{
    const auto found = table.find(name);
    return found == table.end() ? nullptr : &found->second;
}

} // namespace

void throwDuplicate(Item name)
{
    cppThrow(cppFormat("Duplicate hash table entry! Line %d defines %s again\n", name.line(),
                       name.name().c_str()));
}

void DisplayTables::addColour(const Items& words, size_t first)
{
    // The caller sees to it that three more words follow the name.
    const auto channel = [&](size_t index) { return uint8_t(words[first + index].integer()); };
    if (!m_colours.emplace(words[first].name(), cdb::Color{channel(1), channel(2), channel(3)}).second)
        throwDuplicate(words[first]);
}

bool DisplayTables::addStipple(Item row, Item name, SurplusRowReporter reportSurplus)
{
    const std::vector<Item> runs = pixelRuns(row, name);
    if (runs.empty())
        return false;
    // The first run sets the size for all: 5 pixels make a pattern of 8, 3 make one of 4, and 33
    // round up to 64 and are refused.
    const size_t size = std::max<size_t>(std::bit_ceil(runs.front().tokens().size()), 4);
    if (size > largestStipple) {
        cppThrow(cppFormat("Line %d: Stipple pattern %s unsupported (must be 32x32, 16x16, 8x8 or 4x4)\n",
                           runs.front().line(), name.name().c_str()));
    }

    // The pattern starts out blank, so rows that the file does not give stay blank.
    stipplePattern pattern{size, PixelRows(size, std::vector<uint8_t>(size))};
    for (size_t y = 0; y < std::min(size, runs.size()); ++y) {
        const Items pixels = runs[y].words();
        for (size_t x = 0; x < size; ++x)
            pattern.rows[y][x] = uint8_t(pixels[x].integer());
    }
    // Rows beyond the size are reported and dropped, counted from 1: the first surplus row of a
    // pattern of 8 is number 9.
    for (size_t y = size; y < runs.size(); ++y)
        reportSurplus(runs[y].line(), int(y + 1), int(size));

    const bool isNew = m_stipples.emplace(name.name(), std::move(pattern)).second;
    if (!isNew)
        db::warn("Line %d: Ignoring duplicate stipple %s\n", row.lastLine(), name.name().c_str());
    return isNew;
}

bool DisplayTables::addLineStyle(Item name, Item width)
{
    const bool isNew = m_lineStyles.emplace(name.name(), lineStyleDef{width.integer()}).second;
    if (!isNew)
        db::warn("Line %d: Ignoring duplicate linestyle %s\n", name.line(), name.name().c_str());
    return isNew;
}

bool DisplayTables::addPacket(Item name, const packetDef& packet)
{
    const bool isNew = m_packets.emplace(name.name(), packet).second;
    if (!isNew)
        db::warn("Line %d: Ignoring duplicate packet %s\n", name.line(), name.name().c_str());
    return isNew;
}

void DisplayTables::addDefaultPacket()
{
    // An existing entry is left alone. Call this after the packets are read, or the file's own
    // definition would be taken for a duplicate and ignored.
    m_packets.emplace("defaultPacket", packetDef{{"outline", "solid", "white", "white"}, "empty"});
}

const packetDef* DisplayTables::findPacket(std::string_view name) const
{
    return lookUp(m_packets, name);
}

const lineStyleDef* DisplayTables::findLineStyle(std::string_view name) const
{
    return lookUp(m_lineStyles, name);
}

cdb::Color DisplayTables::colour(const std::string& name, int line) const
{
    if (const cdb::Color* found = lookUp(m_colours, name))
        return *found;
    db::error("Line %d: Did not find colour %s.\n", line, name.c_str());
    return {};
}

void DisplayTables::setStipple(cdb::techFile& tech, int layer, const std::string& name, int line) const
{
    if (const stipplePattern* pattern = lookUp(m_stipples, name)) {
        const cdb::Stipple bitmap = tiled(*pattern);
        // A pattern of 4 is given as 8, which is still a whole number of repeats because the
        // bitmap is already tiled.
        const int size = std::max(int(pattern->size), 8);
        tech.setFillPattern(layer, std::span(bitmap.bits).first<128>(), name, size, size);
    } else {
        db::error("Line %d: Did not find stipple %s.\n", line, name.c_str());
    }
    // The layer gets the name even when no such stipple was found.
    tech.editLayer(layer).stippleName = name;
}

void DisplayTables::setFill(cdb::techFile& tech, int layer, const packetDef& packet, int line) const
{
    const auto type = fillTypeOf(packet);
    // An unknown style leaves the layer's fill as it was.
    if (!type)
        return db::error("Line %d: Unknown fill style %s.\n", line, packet.fillStyle.c_str());
    tech.editLayer(layer).fillType = *type;
    if (type == lyrFillType::Stipple)
        setStipple(tech, layer, packet.stipple, line);
}

} // namespace io::tech
