/*
 * Converts rules, vias, stipples and names from technology files into the records of a technology
 * database. Lengths arrive in user units and pass through Units, which scales them by the
 * library's resolution. Rules are rounded to the nearest unit and refused when out of range, while
 * via geometry is truncated. The functions keep no state between calls; results go into the given
 * technology or its library, or back to the caller.
 */
#include "translators/common/technology.h"

#include <cmath>

namespace io {

double Units::exact(double length) const
{
    const double product = length * m_scale;
    const double whole = std::round(product);
    // At 100 units per user unit, 0.29 gives 28.999999999999996, which truncated() would cut to
    // 28; here it becomes 29. The tolerance is relative, so it grows with the length, and a real
    // fraction such as 28.5 is kept.
    return std::abs(product - whole) <= 1e-13 * std::abs(whole) ? whole : product;
}

std::optional<int> Units::rounded(double length) const
{
    return dbFits(length * m_scale) ? std::optional(dbRound(length * m_scale)) : std::nullopt;
}

std::optional<int64_t> Units::roundedArea(double area) const
{
    // An area scales by the square of the resolution: 0.5 at 1000 units per user unit is 500000.
    const double product = m_scale * area * m_scale;
    // 2 to the 63rd is the first double above the int64_t range, and llround has no defined result
    // from there on. NaN fails the comparison too and gives nothing.
    return std::abs(product) < 0x1p63 ? std::optional<int64_t>(std::llround(product)) : std::nullopt;
}

namespace {

void reportOutOfRange(std::string_view ruleName, const std::string& layers, double value)
{
    db::error("The value %g of rule %.*s on %s is out of range, and is not stored\n", value,
              int(ruleName.size()), ruleName.data(), layers.c_str());
}

} // namespace

void setRule(cdb::techFile& tech, LayerRule rule, std::string_view ruleName, int layer, double value)
{
    const Units units(tech);
    // An empty result of rounded() stays empty when it is widened to 64 bits, so one test below
    // covers both kinds of rule.
    const std::optional<int64_t> converted =
        rule == LayerRule::Area ? units.roundedArea(value) : std::optional<int64_t>(units.rounded(value));
    if (!converted)
        return reportOutOfRange(ruleName, cppFormat("layer %s", tech.getLayerName(layer)), value);

    cdb::Layer& record = tech.editLayer(layer);
    switch (rule) {
    case LayerRule::Width:
        // The cast loses nothing, because a width or spacing has come through rounded() and fits
        // an int.
        record.width = int(*converted);
        break;
    case LayerRule::Spacing:
        record.spacing = int(*converted);
        break;
    case LayerRule::Area:
        record.area = *converted;
        break;
    }
}

void setRule(cdb::techFile& tech, PairRule rule, std::string_view ruleName, int first, int second,
             double value)
{
    const auto length = Units(tech).rounded(value);
    if (!length) {
        return reportOutOfRange(
            ruleName, cppFormat("layers %s and %s", tech.getLayerName(first), tech.getLayerName(second)),
            value);
    }
    switch (rule) {
    case PairRule::Spacing:
        return tech.set2LayerSpacing(first, second, *length);
    case PairRule::Enclosure:
        return tech.setLayerEnc(first, second, *length);
    case PairRule::Extension:
        return tech.setLayerExt(first, second, *length);
    }
}

std::optional<lyrType> layerTypeOf(std::string_view function,
                                   std::initializer_list<std::string_view> otherImplants)
{
    static constexpr std::pair<std::string_view, lyrType> types[] = {
        {"nwell", lyrType::Well},     {"pwell", lyrType::Well},   {"well", lyrType::Well},
        {"diff", lyrType::Diffusion}, {"poly", lyrType::Poly},    {"cut", lyrType::Cut},
        {"metal", lyrType::Routing},  {"nimp", lyrType::Implant}, {"pimp", lyrType::Implant},
    };
    // The comparison is exact, including case. The table goes first, so `otherImplants` can add
    // words but not change the type of one listed here.
    for (const auto& [word, type] : types) {
        if (word == function)
            return type;
    }
    return std::ranges::count(otherImplants, function) > 0 ? std::optional(lyrType::Implant) : std::nullopt;
}

std::optional<cdb::PenStyle> penStyleOf(std::string_view lineStyleName)
{
    if (lineStyleName == "solid")
        return cdb::PenStyle::Solid;
    if (lineStyleName == "dashed")
        return cdb::PenStyle::Dash;
    if (lineStyleName == "dots")
        return cdb::PenStyle::Dot;
    if (lineStyleName == "dashDot" || lineStyleName == "dashdot")
        return cdb::PenStyle::DashDot;
    return std::nullopt;
}

cdb::Stipple packStipple(const PixelRows& rows, int width, int height)
{
    const size_t bytesPerRow = width / 8;
    cdb::Stipple stipple{width, height, std::vector<uint8_t>(bytesPerRow * height)};
    for (size_t y = 0; y < std::min<size_t>(rows.size(), height); ++y) {
        // The leftmost pixel of each byte is its lowest bit. At a width of 16, the pixel at x = 10
        // in row 1 goes to byte 1 * 2 + 1 = 3, bit 2. Pixels must be 0 or 1, as a larger value
        // would set its neighbours' bits.
        for (size_t x = 0; x < std::min<size_t>(rows[y].size(), width); ++x)
            stipple.bits[y * bytesPerRow + x / 8] |= uint8_t(rows[y][x] << x % 8);
    }
    return stipple;
}

void addStandardVia(cdb::techFile& tech, std::string_view name, const StandardVia& via)
{
    const Units units(tech);
    cdb::via definition(name);
    const auto add = [&definition](int layer, const cdb::Rect& box) {
        if (layer >= 0)
            definition.addViaLayer(layer, box);
    };

    const cdb::Point size = units.truncated(via.cutSize);
    const cdb::Point origin = units.truncated(via.origin);
    // Size and spacing are added before truncation, so their fractions count together: 1.5 and 1.5
    // database units give a pitch of 3, where truncating each would give 2.
    const cdb::Point pitch =
        units.truncated({via.cutSize.x + via.cutSpacing.x, via.cutSize.y + via.cutSpacing.y});
    cdb::Rect cuts;
    // The counters are 64 bits wide so that their products with the pitch are too.
    for (int64_t row = 0; row < via.rows; ++row) {
        for (int64_t column = 0; column < via.columns; ++column) {
            const cdb::Point centre = origin.shifted(column * pitch.x, row * pitch.y);
            // Half the size is an integer division, so a cut of 5 units reaches 2 to each side of
            // its centre and is 4 wide.
            const cdb::Rect cut = cdb::Rect(centre, centre).bias(size.x / 2, size.y / 2);
            add(via.cutLayer, cut);
            // The extent grows even when the cut layer is negative and no box is added, because
            // the covers are measured from it.
            cuts.unionWith(cut);
        }
    }

    for (const StandardVia::Cover& cover : via.covers) {
        const cdb::Point enclosure = units.truncated(cover.enclosure);
        const cdb::Point offset = units.truncated(cover.offset);
        // One box covers the whole array of cuts. With cuts from 0 to 10, an enclosure of 2 gives
        // -2 to 12, and an offset of 1 then moves that to -1 to 13.
        cdb::Rect box = cuts.bias(enclosure.x, enclosure.y);
        box.offset(offset.x, offset.y);
        add(cover.layer, box);
    }
    definition.setViaDefault(true);
    tech.lib()->addVia(std::move(definition));
}

cdb::mppLayer templateWire(int layer, int width, std::string_view endType, int beginExtension,
                           int endExtension)
{
    // An odd width rounds down: 5 extends by 2 at each end. With other end types the given
    // extensions stand.
    if (endType == "extend")
        beginExtension = endExtension = width / 2;
    return {.width = width, .begin = beginExtension, .end = endExtension, .layer = layer};
}

} // namespace io
