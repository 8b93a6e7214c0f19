/*
 * Takes bus names apart and builds the names of single bits; a name whose ending does not parse
 * completely as a range is returned whole.
 */
#include "libcdb/busbits.h"

#include "libcpp/cpp_string.h"

#include <algorithm>
#include <cstdint>

namespace cdb {
namespace {

/// Takes `separator` and the number behind it off the front of `text`.
std::optional<int16_t> takeField(std::string_view& text, char separator)
{
    if (!text.starts_with(separator))
        return std::nullopt;
    text.remove_prefix(1);
    return cppTakeNumber<int16_t>(text);
}

} // namespace

std::string BusBits::bitName(int position, char open, char close) const
{
    std::string name(base);
    return isRange ? name + open + std::to_string(index(position)) + close : name;
}

BusBits busbits(std::string_view name)
{
    const size_t open = name.ends_with('>') ? name.rfind('<') : name.npos;
    if (open == name.npos)
        return {name};
    // For "A<7:0:2>" this is "<7:0:2", which gives 7, 0 and 2, and so the bits 7, 5, 3 and 1.
    // "A<3>" has no second number and stays whole.
    std::string_view range = name.substr(open, name.size() - open - 1);
    const auto first = takeField(range, '<');
    const auto last = takeField(range, ':');
    const auto step = range.empty() ? 1 : takeField(range, ':');
    if (!first || !last || !step || !range.empty())
        return {name};
    return {name.substr(0, open), true, *first, *last, std::max(std::abs(*step), 1)};
}

} // namespace cdb
