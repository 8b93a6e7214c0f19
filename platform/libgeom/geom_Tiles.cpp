// Layouts that are compared are mostly the same, polygon for polygon. With C for the polygons that both hold,
// (C + A) xor (C + B) is (A xor B) - C, so of C only those need to be scanned that lie near one of A or B.
#include "libgeom/geom_Tiles.h"

#include "libcdb/boxIndex.h"
#include "libgeom/partition.h"

#include <array>
#include <bit>

namespace geom {
namespace {

/// The same wherever the outline starts and whichever way it runs.
uint64_t hashOf(PointSpan outline)
{
    uint64_t sum = 0;
    for (const Point point : outline) {
        uint64_t bits = std::bit_cast<uint64_t>(point) * 0x9e3779b97f4a7c15U;
        bits = (bits ^ (bits >> 32)) * 0xd6e8feb86659fd93U;
        sum += bits ^ (bits >> 32);
    }
    return sum;
}

/// Whether two outlines visit the same points in the same or in the opposite order. It may miss that of
/// outlines that pass their least point twice.
bool isSameOutline(PointSpan a, PointSpan b)
{
    if (a.size() != b.size())
        return false;
    const size_t count = a.size();
    const auto runsAlong = [&](size_t step) {
        size_t i = std::ranges::min_element(a) - a.begin();
        size_t j = std::ranges::min_element(b) - b.begin();
        for (size_t visited = 0; visited < count; ++visited) {
            if (a[i] != b[j])
                return false;
            i = i + 1 < count ? i + 1 : 0;
            j = j + step < count ? j + step : j + step - count;
        }
        return true;
    };
    return runsAlong(1) || runsAlong(count - 1);
}

/// For each polygon of each layer, whether the other layer is known to hold the same one.
std::array<std::vector<bool>, 2> findTwins(const geom_EdgeLayer& a, const geom_EdgeLayer& b)
{
    std::array hasTwin = {std::vector<bool>(a.size()), std::vector<bool>(b.size())};
    // The outlines of an oriented layer mean nothing one by one.
    if (a.isOriented || b.isOriented)
        return hasTwin;

    // An open hash table of the distinct polygons of `a`.
    constexpr size_t vacant = SIZE_MAX;
    std::vector<size_t> slots(std::bit_ceil(2 * a.size() + 1), vacant);
    const auto slotOf = [&](PointSpan outline) -> size_t& {
        size_t slot = hashOf(outline) & (slots.size() - 1);
        while (slots[slot] != vacant && !isSameOutline(a[slots[slot]], outline))
            slot = (slot + 1) & (slots.size() - 1);
        return slots[slot];
    };
    std::vector<size_t> firstCopy(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        size_t& slot = slotOf(a[i]);
        firstCopy[i] = slot = std::min(slot, i);
    }
    for (size_t i = 0; i < b.size(); ++i) {
        if (const size_t twin = slotOf(b[i]); twin != vacant)
            hasTwin[0][twin] = hasTwin[1][i] = true;
    }
    for (size_t i = 0; i < a.size(); ++i)
        hasTwin[0][i] = hasTwin[0][firstCopy[i]];
    return hasTwin;
}

/// As little of the layers as has the same exclusive OR.
Operands withoutDistantTwins(const geom_EdgeLayer& a, const geom_EdgeLayer& b)
{
    const auto hasTwin = findTwins(a, b);
    Operands operands;
    for (const bool isSecond : {false, true}) {
        const geom_EdgeLayer& layer = isSecond ? b : a;
        for (size_t i = 0; i < layer.size(); ++i) {
            if (!hasTwin[isSecond][i])
                operands.addPolygon(layer, i, isSecond);
        }
    }
    if (std::ranges::find(hasTwin[0], true) == hasTwin[0].end())
        return operands;

    const cdb::boxIndex unmatched(boxesOf(operands.contours()));
    for (size_t i = 0; i < a.size(); ++i) {
        if (hasTwin[0][i] && !unmatched.meeting(Rect::around(a[i])).empty()) {
            operands.addPolygon(a, i, false);
            operands.addPolygon(a, i, true);
        }
    }
    return operands;
}

} // namespace
} // namespace geom

void geom_Tiles::TileXor(const geom_EdgeLayer& a, const geom_EdgeLayer& b,
                         geom_PartitionReporter& reporter) const
{
    geom::combine(geom::withoutDistantTwins(a, b).contours(), geom::Operation::Xor, reporter,
                  geom::Precision::Fine, *this);
}
