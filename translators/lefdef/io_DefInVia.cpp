/*
 * Builds one via from a VIAS record and adds it to the library as the last step, so a taken name
 * or a refused cut count leaves the library as it was. Plain rectangles are taken over first; a
 * record with a rule then gets its cuts and two enclosures computed from counts, sizes and
 * offsets. The cut pattern is decoded into a grid of flags, row by row, that picks the cuts to
 * draw. Adding moves the via out of this object, so an object serves for one parse.
 */
#include "translators/lefdef/io_DefInVia.h"

using namespace LefDefParser;

namespace {

/// A few bytes of a file must not ask for any amount of memory.
constexpr int64_t maxCuts = 250000;

/// The hexadecimal number that is the whole of `text`, or 0.
int hexadecimal(std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    // Text that is only partly a number gives 0, as do empty text and a number too large for an
    // int: "1F" gives 31, "1G" gives 0.
    return std::from_chars(text.data(), end, value, 16).ptr == end ? value : 0;
}

/// Each hexadecimal digit gives four columns, its highest bit first; "R", a count and a digit repeat the
/// digit.
std::vector<bool> decodeRow(std::string_view definition, size_t columns)
{
    // At the end of the definition this takes nothing and returns 0, so a cut-off "R" repeats
    // nothing.
    const auto takeDigit = [&definition] {
        const std::string_view digit = definition.substr(0, 1);
        definition.remove_prefix(digit.size());
        return hexadecimal(digit);
    };
    std::vector<bool> row;
    while (row.size() < columns && !definition.empty()) {
        int repeats = 1;
        if (definition.starts_with('R')) {
            definition.remove_prefix(1);
            repeats = takeDigit();
        }
        // The digit is read after the count: "R2A" gives A, or 1010, twice, so 10101010.
        for (const int bits = takeDigit(); repeats > 0; --repeats) {
            for (const int bit : {8, 4, 2, 1})
                row.push_back(bits & bit);
        }
    }
    // Whole digits can overshoot the row and a short definition can fall short of it; this cuts
    // the surplus or pads with no cuts.
    row.resize(columns);
    return row;
}

/// Where the cuts are, row by row from the bottom. A pattern is pairs of a count of rows and their
/// definition, all between underscores; the rows that it does not reach have no cuts.
std::vector<bool> cutGrid(std::string_view pattern, size_t rows, size_t columns)
{
    const auto takePart = [&pattern] {
        const std::string_view part = pattern.substr(0, pattern.find('_'));
        // The last part has no underscore behind it, so the minimum keeps the removal within the
        // text.
        pattern.remove_prefix(std::min(part.size() + 1, pattern.size()));
        return part;
    };
    const bool isFull = pattern.empty();
    std::vector<bool> grid;
    // With 3 rows of 4 columns, "2_F_1_8" gives two rows of 1111 and then 1000.
    while (!pattern.empty() && grid.size() < rows * columns) {
        int count = hexadecimal(takePart());
        // A count that is not positive still uses up its definition, so that the pairs stay in
        // step, but nothing is decoded for it.
        const std::vector<bool> row = decodeRow(takePart(), count > 0 ? columns : 0);
        for (; count > 0 && grid.size() < rows * columns; --count)
            grid.insert(grid.end(), row.begin(), row.end());
    }
    // Only an empty pattern fills the grid with cuts.
    grid.resize(rows * columns, isFull);
    return grid;
}

} // namespace

void io_DefInVia::parse()
{
    const char* name = m_via.name();
    const std::optional<defiVia::Rule>& rule = m_record.rule;
    if (m_reader.library().getViaByName(name))
        return db::warnNoPrompt("Via %s already exists in library - ignored.\n", name);
    // The product is taken in 64 bits because two large ints could overflow before the comparison.
    // The grid is allocated only for counts that pass here.
    if (rule && (rule->rows < 1 || rule->columns < 1 || int64_t(rule->rows) * rule->columns > maxCuts))
        return db::errorNoPrompt("Via %s has %d by %d cuts - ignored.\n", name, rule->rows, rule->columns);

    m_via.cutPattern = m_record.cutPattern;
    const int routingRects = parseLayers();
    // The number of routing rectangles matters only without a rule, and a wrong number gives a
    // warning but still adds the via.
    if (rule)
        parseViaRule(*rule);
    else if (routingRects == 0 || routingRects > 3)
        db::warnNoPrompt("Via %s has %d layers\n", name, routingRects);
    m_reader.library().addVia(std::move(m_via));
}

int io_DefInVia::parseLayers()
{
    int routingRects = 0;
    for (const defiShape& rect : m_record.rects) {
        const int layer = m_reader.layerOf(rect.layer, "net");
        m_via.addViaLayer(layer, io_DefIn::toDbu(rect.points[0], rect.points[1]));
        routingRects += m_reader.tech().getLayerType(layer) == lyrType::Routing;
    }
    return routingRects;
}

void io_DefInVia::parseViaRule(const defiVia::Rule& rule)
{
    const int bottomLayer = m_reader.layerOf(rule.bottomLayer, "net");
    const int cutLayer = m_reader.layerOf(rule.cutLayer, "net");
    const int topLayer = m_reader.layerOf(rule.topLayer, "net");

    // The array of cuts is centred on the origin. With cuts of 100, a spacing of 60 and 3 columns,
    // the pitch is 160 and the width 3 * 160 - 60 = 420; around 0 the cuts start at -210, -50 and
    // 110, and the last ends at 210.
    const int64_t xPitch = int64_t(rule.cutSize.x) + rule.cutSpacing.x;
    const int64_t yPitch = int64_t(rule.cutSize.y) + rule.cutSpacing.y;
    const int64_t width = rule.columns * xPitch - rule.cutSpacing.x;
    const int64_t height = rule.rows * yPitch - rule.cutSpacing.y;
    const int64_t left = rule.origin.x - width / 2;
    const int64_t bottom = rule.origin.y - height / 2;

    const std::vector<bool> hasCut = cutGrid(m_record.cutPattern, rule.rows, rule.columns);
    for (int column = 0; column < rule.columns; ++column) {
        for (int row = 0; row < rule.rows; ++row) {
            const int64_t x = left + column * xPitch;
            const int64_t y = bottom + row * yPitch;
            // The index must match the row-by-row layout of cutGrid, where row 0 is the bottom
            // one.
            if (hasCut[size_t(row) * rule.columns + column])
                addRect(cutLayer, x, y, x + rule.cutSize.x, y + rule.cutSize.y);
        }
    }

    // The enclosure widens the box of the whole array, even where the pattern leaves cuts out, and
    // the offset then shifts it. A span of -210 to 210 with enclosure 20 and offset 5 becomes -225
    // to 235.
    const auto addEnclosure = [&](int layer, defiPoint enclosure, defiPoint offset) {
        addRect(layer, left - enclosure.x + offset.x, bottom - enclosure.y + offset.y,
                left + width + enclosure.x + offset.x, bottom + height + enclosure.y + offset.y);
    };
    addEnclosure(bottomLayer, rule.bottomEnclosure, rule.bottomOffset);
    addEnclosure(topLayer, rule.topEnclosure, rule.topOffset);
}

void io_DefInVia::addRect(int layer, int64_t left, int64_t bottom, int64_t right, int64_t top)
{
    // Corners are converted only after all sums in DEF units, so any rounding does not add up from
    // pitch to pitch.
    m_via.addViaLayer(layer, {io_DefIn::unitsToDBU(left), io_DefIn::unitsToDBU(bottom),
                              io_DefIn::unitsToDBU(right), io_DefIn::unitsToDBU(top)});
}
