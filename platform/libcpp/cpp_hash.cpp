/*
 * Picks the bucket count of a hash table by binary search in an ascending list of primes.
 */
#include "libcpp/cpp_hash.h"

#include <algorithm>
#include <iterator>

uint32_t cppNextHashSize(uint32_t n)
{
    // The largest prime below each power of two.
    static constexpr uint32_t sizes[] = {7,         13,        31,        61,         127,        251,
                                         509,       1021,      2039,      4093,       8191,       16381,
                                         32749,     65521,     131071,    262139,     524287,     1048573,
                                         2097143,   4194301,   8388593,   16777213,   33554393,   67108859,
                                         134217689, 268435399, 536870909, 1073741789, 2147483647, 4294967291};
    // The last prime is left out of the search, so an `n` above 2147483647 yields it rather than
    // the array's end. 13 gives 13, and 14 gives 31.
    return *std::lower_bound(std::begin(sizes), std::end(sizes) - 1, n);
}
