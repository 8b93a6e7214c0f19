// The codes of the OASIS format, SEMI P39.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

/// What every file begins with.
inline constexpr std::string_view oaMagic = "%SEMI-OASIS\r\n";
inline constexpr std::string_view oaFormatVersion = "1.0";

/// The END record is padded to this size, so that it can be found from the end of the file.
inline constexpr size_t oaEndRecordSize = 256;

/// Of each two name records, the first takes the next reference number and the second states its own.
enum class oaRecord : uint8_t {
    Pad = 0,
    Start = 1,
    End = 2,
    CellName = 3,
    NumberedCellName = 4,
    TextString = 5,
    NumberedTextString = 6,
    PropName = 7,
    NumberedPropName = 8,
    PropString = 9,
    NumberedPropString = 10,
    LayerName = 11,
    TextLayerName = 12,
    CellByNumber = 13,
    CellByName = 14,
    XYAbsolute = 15,
    XYRelative = 16,
    Placement = 17,
    ScaledPlacement = 18,
    Text = 19,
    Rectangle = 20,
    Polygon = 21,
    Path = 22,
    Trapezoid = 23,
    TrapezoidA = 24,
    TrapezoidB = 25,
    CTrapezoid = 26,
    Circle = 27,
    Property = 28,
    RepeatProperty = 29,
    XName = 30,
    NumberedXName = 31,
    XElement = 32,
    XGeometry = 33,
    CBlock = 34,
};

// The bits of a record's info byte. Most say that a field is present, rather than left to its modal variable.

struct oaPlacementInfo {
    static constexpr unsigned Flip = 0x01;
    /// In the plain form, the number of quarter turns.
    static constexpr unsigned Turns = 0x06;
    static constexpr unsigned OneTurn = 0x02;
    /// In the scaled form.
    static constexpr unsigned Angle = 0x02;
    static constexpr unsigned Magnification = 0x04;
    static constexpr unsigned Repetition = 0x08;
    static constexpr unsigned Y = 0x10;
    static constexpr unsigned X = 0x20;
    static constexpr unsigned ByNumber = 0x40;
    static constexpr unsigned Cell = 0x80;
};

/// For texts and all kinds of geometry.
struct oaElementInfo {
    static constexpr unsigned Layer = 0x01;
    static constexpr unsigned Datatype = 0x02;
    static constexpr unsigned Repetition = 0x04;
    static constexpr unsigned Y = 0x08;
    static constexpr unsigned X = 0x10;

    static constexpr unsigned ByNumber = 0x20;
    static constexpr unsigned Height = 0x20;
    static constexpr unsigned PointList = 0x20;
    static constexpr unsigned Radius = 0x20;

    static constexpr unsigned String = 0x40;
    static constexpr unsigned Width = 0x40;
    static constexpr unsigned HalfWidth = 0x40;

    static constexpr unsigned Square = 0x80;
    static constexpr unsigned Extensions = 0x80;
    static constexpr unsigned Vertical = 0x80;
    static constexpr unsigned Type = 0x80;
};

struct oaPropertyInfo {
    static constexpr unsigned Standard = 0x01;
    static constexpr unsigned ByNumber = 0x02;
    static constexpr unsigned Name = 0x04;
    static constexpr unsigned ReusesValues = 0x08;
    /// The upper four bits count the values, or say that their count follows.
    static constexpr unsigned OneValue = 0x10;
    static constexpr unsigned CountFollows = 15;
};

/// The forms of a real number, and after them the other types of a property's value.
enum class oaValueType : uint8_t {
    Whole,
    NegativeWhole,
    Reciprocal,
    NegativeReciprocal,
    Ratio,
    NegativeRatio,
    Float,
    Double,
    Unsigned,
    Signed,
    AString,
    BString,
    NString,
    AStringByNumber,
    BStringByNumber,
    NStringByNumber,
};

enum class oaRepetitionType : uint8_t {
    Reuse,
    Matrix,
    Row,
    Column,
    UnevenRow,
    UnevenRowOnGrid,
    UnevenColumn,
    UnevenColumnOnGrid,
    Lattice,
    Line,
    Scattered,
    ScatteredOnGrid,
};

enum class oaPointListType : uint8_t {
    HorizontalFirst,
    VerticalFirst,
    Manhattan,
    Octangular,
    AnyAngle,
    DoubleDelta,
};

/// How one end of a path is given. A path's scheme holds that of its start times 4 plus that of its end.
enum class oaExtension : uint8_t { Reuse, Flush, HalfWidth, Explicit };

enum class oaIntervalType : uint8_t { All, UpTo, From, Single, Between };

enum class oaValidation : uint8_t { None, Crc32, Checksum32 };

/// The only compression type of a CBLOCK.
inline constexpr unsigned oaDeflate = 0;

/// A position or a displacement. Two 32-bit coordinates may lie 33 bits apart.
struct oaPoint {
    int64_t x = 0;
    int64_t y = 0;

    friend constexpr oaPoint operator+(oaPoint a, oaPoint b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr bool operator==(oaPoint, oaPoint) = default;
};

/// The directions of a delta, by their codes.
inline constexpr oaPoint oaDirections[] = {{1, 0}, {0, 1},  {-1, 0},  {0, -1},
                                           {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

/// The corners of a compact trapezoid within its box, counter-clockwise; none when `type` is not 0 to 25.
std::vector<oaPoint> oaCTrapezoidCorners(unsigned type, int64_t width, int64_t height);
