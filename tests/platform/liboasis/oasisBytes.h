// OASIS files for tests, spelt out field by field and independent of the library's writer.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace test::oasis {

/// Encoded fields. An integer is an unsigned one, a text is a string with its length, and a list is its
/// items.
struct Bytes {
    Bytes() = default;
    Bytes(int value) : Bytes(static_cast<uint64_t>(value)) {}
    Bytes(uint64_t value)
    {
        for (; value >= 0x80; value >>= 7)
            data += static_cast<char>(value | 0x80);
        data += static_cast<char>(value);
    }
    Bytes(const std::string& text) : data(Bytes(text.size()).data + text) {}
    Bytes(const char* text) : Bytes(std::string(text)) {}
    Bytes(std::initializer_list<Bytes> items)
    {
        for (const Bytes& item : items)
            data += item.data;
    }

    std::string data;
};

/// The record types.
enum : int {
    PAD = 0,
    CELLNAME = 3,
    CELLNAME_AT = 4,
    TEXTSTRING = 5,
    PROPNAME = 7,
    PROPSTRING = 9,
    LAYERNAME = 11,
    CELL_REF = 13,
    CELL = 14,
    XYABSOLUTE = 15,
    XYRELATIVE = 16,
    PLACEMENT = 17,
    SCALED_PLACEMENT = 18,
    TEXT = 19,
    RECTANGLE = 20,
    POLYGON = 21,
    PATH = 22,
    TRAPEZOID = 23,
    CTRAPEZOID = 26,
    CIRCLE = 27,
    PROPERTY = 28,
    REPEAT_PROPERTY = 29,
    XNAME = 30,
    XELEMENT = 32,
    XGEOMETRY = 33,
    CBLOCK = 34,
};

inline Bytes raw(std::initializer_list<int> bytes)
{
    Bytes result;
    result.data.assign(bytes.begin(), bytes.end());
    return result;
}

inline Bytes info(int byte)
{
    return raw({byte});
}

/// A signed integer.
inline Bytes s(int64_t value)
{
    return static_cast<uint64_t>(value < 0 ? -value * 2 + 1 : value * 2);
}

/// A delta in any direction.
inline Bytes delta(int64_t x, int64_t y)
{
    return {static_cast<uint64_t>(x < 0 ? -x * 4 + 3 : x * 4 + 1), s(y)};
}

/// A CBLOCK whose data is one stored DEFLATE block.
inline Bytes cblock(const Bytes& records)
{
    const int size = static_cast<int>(records.data.size());
    return {CBLOCK, 0, size, raw({1, size, size >> 8, ~size, ~size >> 8}).data + records.data};
}

/// A rectangle with all of its fields.
inline Bytes rectangle(int layer, int64_t x, int64_t y, int width, int height)
{
    return {RECTANGLE, info(0x7b), layer, 0, width, height, s(x), s(y)};
}

/// An S_GDS_PROPERTY.
inline Bytes gdsProperty(int attribute, const char* text)
{
    return {PROPERTY, info(0x25), "S_GDS_PROPERTY", 8, attribute, 11, text};
}

/// The magic bytes and a START record that holds the table offsets.
inline std::string start(const Bytes& unit = {0, 1000})
{
    return "%SEMI-OASIS\r\n" + Bytes{1, "1.0", unit, 0}.data + std::string(12, '\0');
}

inline std::string file(const Bytes& records, const Bytes& unit = {0, 1000})
{
    return start(unit) + Bytes{records, 2, std::string(252, '\0'), 0}.data;
}

} // namespace test::oasis
