// GDSII streams for tests, spelt out record by record and independent of the library's writer.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace test::gds {

/// The record types.
enum : int {
    HEADER = 0,
    BGNLIB = 1,
    LIBNAME = 2,
    UNITS = 3,
    ENDLIB = 4,
    BGNSTR = 5,
    STRNAME = 6,
    ENDSTR = 7,
    BOUNDARY = 8,
    PATH = 9,
    SREF = 10,
    AREF = 11,
    TEXT = 12,
    LAYER = 13,
    DATATYPE = 14,
    WIDTH = 15,
    XY = 16,
    ENDEL = 17,
    SNAME = 18,
    COLROW = 19,
    TEXTTYPE = 22,
    PRESENTATION = 23,
    STRING = 25,
    STRANS = 26,
    MAG = 27,
    ANGLE = 28,
    REFLIBS = 31,
    FONTS = 32,
    PATHTYPE = 33,
    PROPATTR = 43,
    PROPVALUE = 44,
    BOX = 45,
    BOXTYPE = 46,
    BGNEXTN = 48,
    ENDEXTN = 49,
};

/// Records, back to back.
struct Gds {
    Gds() = default;
    Gds(std::initializer_list<Gds> parts)
    {
        for (const Gds& part : parts)
            bytes += part.bytes;
    }

    std::string bytes;
};

inline void putBigEndian(std::string& out, uint64_t value, int size)
{
    for (int i = size - 1; i >= 0; --i)
        out += static_cast<char>(value >> 8 * i);
}

/// A record of any length and data; the data type byte says 0, which readers do not look at.
inline Gds raw(int type, const std::string& data, int dataType = 0)
{
    Gds record;
    putBigEndian(record.bytes, data.size() + 4, 2);
    record.bytes += static_cast<char>(type);
    record.bytes += static_cast<char>(dataType);
    record.bytes += data;
    return record;
}

inline Gds none(int type)
{
    return raw(type, "");
}

inline Gds shorts(int type, std::initializer_list<int> values)
{
    std::string data;
    for (const int value : values)
        putBigEndian(data, static_cast<uint16_t>(value), 2);
    return raw(type, data, 2);
}

/// A bit array, as PRESENTATION and STRANS are.
inline Gds bits(int type, uint16_t value)
{
    std::string data;
    putBigEndian(data, value, 2);
    return raw(type, data, 1);
}

inline Gds longs(int type, std::initializer_list<int64_t> values)
{
    std::string data;
    for (const int64_t value : values)
        putBigEndian(data, static_cast<uint32_t>(value), 4);
    return raw(type, data, 3);
}

/// The excess-64 form: a sign, a power of 16 and a fraction of 56 bits.
inline std::string realBytes(double value)
{
    std::string data;
    if (value == 0)
        return std::string(8, '\0');
    int exponent = 0;
    double fraction = std::abs(value);
    for (; fraction >= 1; fraction /= 16)
        ++exponent;
    for (; fraction < 1.0 / 16; fraction *= 16)
        --exponent;
    data += static_cast<char>((value < 0 ? 0x80 : 0) | (exponent + 64));
    putBigEndian(data, static_cast<uint64_t>(std::llround(std::ldexp(fraction, 56))), 7);
    return data;
}

inline Gds reals(int type, std::initializer_list<double> values)
{
    std::string data;
    for (const double value : values)
        data += realBytes(value);
    return raw(type, data, 5);
}

inline Gds text(int type, const std::string& value)
{
    return raw(type, value.size() % 2 ? value + '\0' : value, 6);
}

using Points = std::vector<std::pair<int64_t, int64_t>>;

inline Gds xy(const Points& points)
{
    std::string data;
    for (const auto& [x, y] : points) {
        putBigEndian(data, static_cast<uint32_t>(x), 4);
        putBigEndian(data, static_cast<uint32_t>(y), 4);
    }
    return raw(XY, data, 3);
}

/// Two dates of 2024, each as a year since 1900.
inline Gds dates(int type, int year = 124)
{
    return shorts(type, {year, 3, 4, 5, 6, 7, year, 8, 9, 10, 11, 12});
}

/// A whole library in nanometres, from its structures.
inline Gds library(const Gds& structures, double userUnit = 0.001, double metres = 1e-9)
{
    return {shorts(HEADER, {600}),
            dates(BGNLIB),
            text(LIBNAME, "LIB"),
            reals(UNITS, {userUnit, metres}),
            structures,
            none(ENDLIB)};
}

inline Gds structure(const std::string& name, const Gds& elements)
{
    return {dates(BGNSTR), text(STRNAME, name), elements, none(ENDSTR)};
}

/// An element, from the record that begins it and the records within it.
inline Gds element(int type, const Gds& records)
{
    return {none(type), records, none(ENDEL)};
}

inline Gds boundary(int layer, const Points& outline, const Gds& more = {})
{
    return element(BOUNDARY, {shorts(LAYER, {layer}), shorts(DATATYPE, {0}), xy(outline), more});
}

/// A closed square.
inline Gds square(int layer, int x, int y, int size)
{
    return boundary(layer, {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}});
}

inline Gds sref(const std::string& name, int x, int y, const Gds& more = {})
{
    return element(SREF, {text(SNAME, name), more, xy({{x, y}})});
}

} // namespace test::gds
