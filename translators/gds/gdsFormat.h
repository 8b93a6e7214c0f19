// The numbers of the GDSII stream format.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace io::gds {

enum class Record : uint8_t {
    Header = 0,
    BgnLib = 1,
    LibName = 2,
    Units = 3,
    EndLib = 4,
    BgnStr = 5,
    StrName = 6,
    EndStr = 7,
    Boundary = 8,
    Path = 9,
    Sref = 10,
    Aref = 11,
    Text = 12,
    Layer = 13,
    DataType = 14,
    Width = 15,
    XY = 16,
    EndEl = 17,
    Sname = 18,
    ColRow = 19,
    TextNode = 20,
    Node = 21,
    TextType = 22,
    Presentation = 23,
    String = 25,
    Strans = 26,
    Mag = 27,
    Angle = 28,
    RefLibs = 31,
    PathType = 33,
    PropAttr = 43,
    PropValue = 44,
    Box = 45,
    BoxType = 46,
    BgnExtn = 48,
    EndExtn = 49,
};

enum class DataType : uint8_t { None = 0, Bits = 1, Short = 2, Long = 3, Real = 5, String = 6 };

/// A record is its length in 16 bits, its type, its data type, and its data. Lengths are even.
inline constexpr size_t headerSize = 4;
inline constexpr size_t maxDataSize = 65530;
inline constexpr size_t pointSize = 8;

/// A value of 64 bits in the file's order of bytes, the most significant first, or back.
inline uint64_t bigEndian(uint64_t value)
{
    if constexpr (std::endian::native == std::endian::little)
        return __builtin_bswap64(value);
    return value;
}
inline constexpr size_t maxPoints = maxDataSize / pointSize;

/// An 8-byte real is a sign, a power of 16 in 7 bits with this bias, and a fraction of 56 bits.
inline constexpr int exponentBias = 64;

/// The bits of STRANS.
inline constexpr uint16_t reflected = 0x8000;
inline constexpr uint16_t absoluteMag = 0x0004;
inline constexpr uint16_t absoluteAngle = 0x0002;

/// The property attributes that describe a parameterised cell. They are the editor's, not the format's.
enum class PCellAttribute : uint16_t {
    Name = 11,
    String = 13,
    Int = 14,
    Number = 15,
    Bool = 16,
    Choice = 17,
    Short = 18,
    SuperMaster = 19,
    SubMaster = 20,
};

} // namespace io::gds
