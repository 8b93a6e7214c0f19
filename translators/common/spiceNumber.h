#pragma once

#include "libcpp/cpp_string.h"

#include <cmath>

namespace io {

/// The finite number that `text` begins with, scaled by its SPICE suffix. The suffix has any case, so "1M" is
/// a thousandth and "1MEG" a million. What follows it, such as the unit in "5pF", is ignored.
inline std::optional<double> spiceNumber(std::string_view text)
{
    static constexpr struct {
        std::string_view letters;
        double scale;
    } suffixes[] = {{"meg", 1e6}, {"mil", 25.4e-6}, {"t", 1e12},  {"g", 1e9},   {"k", 1e3},  {"m", 1e-3},
                    {"u", 1e-6},  {"n", 1e-9},      {"p", 1e-12}, {"f", 1e-15}, {"a", 1e-18}};

    std::optional<double> number = cppTakeNumber<double>(text);
    if (!number)
        return std::nullopt;
    for (const auto& suffix : suffixes) {
        if (cppStartsWithNoCase(text, suffix.letters)) {
            *number *= suffix.scale;
            break;
        }
    }
    return std::isfinite(*number) ? number : std::nullopt;
}

} // namespace io
