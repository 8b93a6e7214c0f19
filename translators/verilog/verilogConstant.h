#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace io {

/// A number such as `1'b0`, `8'hx5`, `70'd9` or `3`.
struct VerilogConstant {
    /// Nothing when `text` is no such number.
    static std::optional<VerilogConstant> parse(std::string_view text);

    /// '0', '1', or 'x' for a bit that is unknown or floats. Position 0 is the least significant.
    char bit(size_t position) const;

    /// Nothing for a number without a size, which is as wide as what it is connected to.
    std::optional<int> width;
    /// The bits that were written, the least significant first.
    std::string bits;
};

} // namespace io
