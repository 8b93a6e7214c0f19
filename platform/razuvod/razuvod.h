// The VURA record reader. docs/vura-format.md describes the file.
#pragma once

#include "libcpp/cpp_streamreader.h"

#include <optional>

namespace razuvod {

/// A file may hold other tags too.
enum class Tag {
    End = 0,
    Rectangle = 1,
    Polygon = 2,
    Path = 3,
    Circle = 7,
    SignalName = 8,
    TextName = 9,
    AttrName = 10,
    Instance = 11,
    Cell = 15,
    Library = 18,
    Text = 22,
    Name = 23,
};

struct Rectangle {
    int16_t layer;
    int x1, y1, x2, y2;
};

/// A polygon, whose width is 0, or a path. The values are x and y by turns.
struct Figure {
    int16_t layer;
    int width;
    std::vector<int> values;
};

struct Circle {
    int16_t layer;
    int radius, x, y;
};

struct Text {
    int16_t layer;
    int height, flags, x, y;
    std::string name;
};

struct Instance {
    int firstCount, secondCount, orientation, x, y, firstSpacing, secondSpacing;
    std::string master;
};

/// Reads a file record by record: `vuraRead` gives the tag, and the accessor for that tag the contents, or
/// nothing when the record does not have the form that the tag calls for. Layers, widths, radii and heights
/// are never negative.
class Reader {
public:
    /// Throws a `cppException` when the file cannot be opened or is no VURA file.
    explicit Reader(const std::string& fileName);

    /// Goes to the next record. Throws when a line has no tag, or the file ends before its `End` record.
    Tag vuraRead();

    std::optional<Rectangle> vuraReadRectangle();
    std::optional<Figure> vuraReadPoly() { return readFigure(false); }
    std::optional<Figure> vuraReadClf() { return readFigure(true); }
    std::optional<Circle> vuraReadCircle();
    /// For `Text` and `SignalName`.
    std::optional<Text> vuraReadSignalName();
    std::optional<Instance> vuraReadInstance();
    std::optional<std::string> vuraReadCellName() { return readName(); }
    std::optional<std::string> vuraReadLibName() { return readName(); }
    std::optional<std::string> vuraReadTextName() { return readName(); }
    std::optional<std::string> vuraReadAttrName() { return readName(); }
    /// The name of a `Name` record, without its number.
    std::optional<std::string> vuraReadName();

    /// The line of the current record.
    int64_t line() const { return m_lineNumber; }

private:
    /// Takes one field for each variable; false when one is missing or malformed.
    template <class... Fields>
    bool take(Fields&... fields);
    template <class Number>
    bool takeField(Number& number);
    bool takeField(std::string& name);
    template <class Record>
    std::optional<Record> complete(bool wasRead, Record& record) const;

    std::optional<Figure> readFigure(bool hasWidth);
    std::optional<std::string> readName();

    std::string m_fileName;
    cppStreamReader m_in;
    std::string m_line;
    /// What is left of the line, without white space at its ends.
    std::string_view m_rest;
    int64_t m_lineNumber = 1;
};

} // namespace razuvod
