/*
 * Translates between EDIF's words and the database's codes, and between array names and the names
 * of their bits. The word tables serve both directions: a position in a table is the code, so
 * reading searches the table and writing indexes it. Names that end in a range go through one
 * parser, which accepts three kinds of brackets. Finding a bit's member builds on naming a member:
 * it computes a candidate and accepts it when the candidate's name equals the bit's.
 */
#include "translators/edif/words.h"

#include "libcdb/busbits.h"
#include "libcdb/layer.h"
#include "libcpp/cpp_string.h"

namespace io::edif {
namespace {

// Each in the order of its codes. EDIF has only three directions.
constexpr std::string_view justifications[] = {"UPPERLEFT",   "CENTERLEFT",   "LOWERLEFT",
                                               "UPPERCENTER", "CENTERCENTER", "LOWERCENTER",
                                               "UPPERRIGHT",  "CENTERRIGHT",  "LOWERRIGHT"};
constexpr std::string_view orientations[] = {"R0", "R90", "R180", "R270", "MX", "MXR90", "MY", "MYR90"};
// Codes 3 and 4 share words with 2 and 1. Reading takes the first match, so code 3 is written as
// INOUT and read back as 2.
constexpr std::string_view directions[] = {"INPUT", "OUTPUT", "INOUT", "INOUT", "OUTPUT"};

struct TextGroup {
    std::string_view group;
    int layer;
};
// Searched by group and by layer, so both columns must stay free of duplicates for the two lookups
// to be inverse.
constexpr TextGroup textGroups[] = {
    {"device", cdb::Layer::DeviceText}, {"instance", cdb::Layer::InstanceText}, {"pin", cdb::Layer::PinText}};

template <class Code>
Code codeOf(std::string_view word, std::span<const std::string_view> words, Code otherwise)
{
    const auto found = std::ranges::find_if(words, [&](auto known) { return cppIsEqualNoCase(word, known); });
    return found == words.end() ? otherwise : Code(found - words.begin());
}

template <class Code>
std::string_view wordOf(Code code, std::span<const std::string_view> words)
{
    // A negative code becomes a huge `size_t` and so gives "UNKNOWN" too.
    return size_t(code) < words.size() ? words[size_t(code)] : "UNKNOWN";
}

/// Where the pair of brackets that `name` ends with opens, or `npos`.
size_t openingBracket(std::string_view name)
{
    // The empty name is tested first because `back()` needs a character. The position found also
    // picks the matching opening bracket below.
    const size_t kind = name.empty() ? name.npos : std::string_view("]>)").find(name.back());
    return kind == name.npos ? kind : name.rfind("[<("[kind]);
}

/// `cdb::busbits` for any kind of brackets.
cdb::BusBits rangeOf(std::string_view name)
{
    const size_t open = openingBracket(name);
    if (open == name.npos)
        return {name};
    // For D[3:0], `open` is 1 and the 3 characters between the brackets make "<3:0>".
    cdb::BusBits bits = cdb::busbits('<' + std::string(name.substr(open + 1, name.size() - open - 2)) + '>');
    bits.base = bits.isRange ? name.substr(0, open) : name;
    return bits;
}

} // namespace

db_TextAlign getJustification(std::string_view word)
{
    return codeOf(word, justifications, db_TextAlign::LeftTop);
}

orient_t getOrientation(std::string_view word)
{
    return codeOf(word, orientations, R0);
}

db_PinDirection getDirection(std::string_view word)
{
    return codeOf(word, directions, db_PinDirection::Inout);
}

std::string_view wordFor(db_TextAlign align)
{
    return wordOf(align, justifications);
}

std::string_view wordFor(orient_t orient)
{
    return wordOf(orient, orientations);
}

std::string_view wordFor(db_PinDirection direction)
{
    return wordOf(direction, directions);
}

std::optional<int> textLayerOf(std::string_view group)
{
    // Unlike the words above, a group must match in case.
    const auto* found = std::ranges::find(textGroups, group, &TextGroup::group);
    return found == std::end(textGroups) ? std::nullopt : std::optional(found->layer);
}

std::string_view overrideFor(int layer)
{
    const auto* found = std::ranges::find(textGroups, layer, &TextGroup::layer);
    return found == std::end(textGroups) ? std::string_view() : found->group;
}

int rangeWidth(std::string_view name)
{
    const cdb::BusBits range = rangeOf(name);
    return range.isRange ? range.numBits() : 0;
}

std::string memberName(std::string_view array, int member, int size)
{
    const cdb::BusBits range = rangeOf(array);
    // The bit keeps the array's own brackets: the opening one stands right after the base, the
    // closing one ends the name.
    if (range.isRange && member >= 0 && member < range.numBits())
        return range.bitName(member, array[range.base.size()], array.back());
    const int bit = member >= 0 && member < size ? size - 1 - member : member;
    return std::string(array) + '[' + std::to_string(bit) + ']';
}

std::optional<int> memberIndex(std::string_view array, int size, std::string_view bit)
{
    const size_t open = openingBracket(bit);
    if (open == bit.npos || !array.starts_with(bit.substr(0, open)))
        return std::nullopt;
    const int index = cppLeadingNumber<int>(bit.substr(open + 1));
    const cdb::BusBits range = rangeOf(array);
    // The subtraction is done in 64 bits so that an extreme index cannot overflow. For D[2] in
    // D[3:0] it gives |2 - 3| / 1 = 1.
    const int member = range.isRange ? dbClamp(std::abs(int64_t(index) - range.first) / range.step)
                                     : dbClamp(int64_t(size) - 1 - index);
    // The division drops remainders and the prefix test is loose, so the name decides: D[2] passes
    // the prefix test for DATA[3:0], but no member has that name. With a size of 0 nothing is
    // found.
    if (member >= 0 && member < size && memberName(array, member, size) == bit)
        return member;
    return std::nullopt;
}

} // namespace io::edif
