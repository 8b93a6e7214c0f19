/*
 * Reads a VURA file a line at a time, one record to a line. `vuraRead` loads a line, takes the tag
 * off its front and leaves the rest in `m_rest`, a view into `m_line`; an accessor then takes its
 * fields from there in file order. Since the fields are used up, an accessor can succeed only once
 * for each record.
 */
#include "razuvod/razuvod.h"

#include "libcpp/cpp_exception.h"
#include "libcpp/cpp_string.h"

#include <utility>

namespace razuvod {

Reader::Reader(const std::string& fileName) : m_fileName(fileName), m_in(fileName)
{
    if (!m_in.readLine(m_line) || cppTrim(m_line) != "VURA 1")
        cppThrow(fileName + " is not a VURA file\n");
}

// The number must end at white space or at the end of the line: "12a" fails as an integer,
// although it begins with 12.
template <class Number>
bool Reader::takeField(Number& number)
{
    const auto value = cppTakeNumber<Number>(m_rest);
    if (!value || (!m_rest.empty() && !cppIsSpace(m_rest.front())))
        return false;
    number = *value;
    m_rest = cppTrim(m_rest);
    return true;
}

// Takes all that is left, inner spaces included, so a name can only be the last field.
bool Reader::takeField(std::string& name)
{
    name = std::exchange(m_rest, {});
    return !name.empty();
}

template <class... Fields>
bool Reader::take(Fields&... fields)
{
    // Runs from left to right and stops at the first failure, so the arguments must stand in file
    // order.
    return (takeField(fields) && ...);
}

// Fields left over make the record malformed too. The record comes by reference, so it holds what
// `take` stored during the same call.
template <class Record>
std::optional<Record> Reader::complete(bool wasRead, Record& record) const
{
    return wasRead && m_rest.empty() ? std::optional(std::move(record)) : std::nullopt;
}

Tag Reader::vuraRead()
{
    if (!m_in.readLine(m_line))
        cppThrow(m_fileName + " ends before its end record\n");
    ++m_lineNumber;
    m_rest = cppTrim(m_line);
    int tag = 0;
    if (!take(tag))
        cppThrow(m_fileName + " line " + std::to_string(m_lineNumber) + ": expected a tag\n");
    return Tag(tag);
}

std::optional<Rectangle> Reader::vuraReadRectangle()
{
    Rectangle box{};
    return complete(take(box.layer, box.x1, box.y1, box.x2, box.y2) && box.layer >= 0, box);
}

// Without a width field the width stays 0, which marks a polygon.
std::optional<Figure> Reader::readFigure(bool hasWidth)
{
    Figure figure{};
    bool wasRead = (hasWidth ? take(figure.layer, figure.width) : take(figure.layer)) && figure.layer >= 0 &&
                   figure.width >= 0;
    // A value that fails to parse has already been appended, but `complete` then drops the whole
    // figure.
    while (wasRead && !m_rest.empty())
        wasRead = take(figure.values.emplace_back());
    return complete(wasRead, figure);
}

std::optional<Circle> Reader::vuraReadCircle()
{
    Circle circle{};
    return complete(take(circle.layer, circle.radius, circle.x, circle.y) && circle.layer >= 0 &&
                        circle.radius >= 0,
                    circle);
}

std::optional<Text> Reader::vuraReadSignalName()
{
    Text text{};
    return complete(take(text.layer, text.height, text.flags, text.x, text.y, text.name) && text.layer >= 0 &&
                        text.height >= 0,
                    text);
}

std::optional<Instance> Reader::vuraReadInstance()
{
    Instance placed{};
    return complete(take(placed.firstCount, placed.secondCount, placed.orientation, placed.x, placed.y,
                         placed.firstSpacing, placed.secondSpacing, placed.master),
                    placed);
}

std::optional<std::string> Reader::readName()
{
    std::string name;
    return complete(take(name), name);
}

// The number must be present and well formed, though it is then dropped.
std::optional<std::string> Reader::vuraReadName()
{
    int number = 0;
    return take(number) ? readName() : std::nullopt;
}

} // namespace razuvod
