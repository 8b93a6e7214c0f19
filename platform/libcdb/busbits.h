// Buses in names. `name<m:n>` stands for the bits m to n, and `name<m:n:s>` for every s-th of them. Square
// brackets are never a range: netlists use them in the names of single bits.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

namespace cdb {

/// A name taken apart. One without a range is its own base, and has one bit.
struct BusBits {
    std::string_view base;
    bool isRange = false;
    int first = 0;
    int last = 0;
    /// Always above 0; the bits run from `first` towards `last`.
    int step = 1;

    int numBits() const { return std::abs(last - first) / step + 1; }
    /// The index of the bit at `position`, which counts from 0.
    int index(int position) const
    {
        return first <= last ? first + position * step : first - position * step;
    }
    /// That bit's name, such as "A<3>"; the name itself when it has no range.
    std::string bitName(int position, char open = '<', char close = '>') const;
};

/// Splits off the range that `name` ends with. Its numbers must fit 16 bits; a step of 0 is taken as 1. The
/// base points into `name`.
BusBits busbits(std::string_view name);

} // namespace cdb
