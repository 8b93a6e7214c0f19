#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

/// A well-mixed hash of `text`. It ends up in cell names, so it is the same on every run and machine.
inline uint32_t cppXorHashString(std::string_view text)
{
    // FNV-1a, with a final avalanche so that the low bits alone make a good index.
    uint32_t hash = 2166136261U;
    for (const unsigned char c : text)
        hash = (hash ^ c) * 16777619U;
    hash = (hash ^ (hash >> 16)) * 0x85ebca6bU;
    hash = (hash ^ (hash >> 13)) * 0xc2b2ae35U;
    return hash ^ (hash >> 16);
}

/// The smallest table size that is not below `n`. The sizes are primes that roughly double.
uint32_t cppNextHashSize(uint32_t n);

/// Hashes any kind of string by its characters.
struct cppHasherString {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return cppXorHashString(text); }
};

/// Standard containers that own their keys and can be searched with a `std::string_view`.
template <class Value>
using cppStringMap = std::unordered_map<std::string, Value, cppHasherString, std::equal_to<>>;
using cppStringSet = std::unordered_set<std::string, cppHasherString, std::equal_to<>>;
