/*
 * Turns the tables of a report into rectangles on the marker layer. `parse` hands each line to
 * `parseLine`, which looks for comments and table headings. A comment is kept in `m_description`
 * and becomes the reason of every rectangle that follows, until the next comment replaces it. A
 * table reads its own lines up to a blank one, after which the loop in `parse` goes on.
 */
#include "translators/verify/io_HercIn.h"

namespace {

std::string_view withoutIndent(std::string_view line)
{
    // A line of nothing but spaces gives an empty view, as the `min` turns "not found" into the
    // end of the line.
    return line.substr(std::min(line.find_first_not_of(' '), line.size()));
}

std::string withoutBrackets(std::string_view field)
{
    std::string text(field);
    std::erase_if(text, [](char c) { return c == '(' || c == ')' || c == ','; });
    return text;
}

/// The number that is left of a field without its brackets and commas.
std::optional<double> numberIn(std::string_view field)
{
    return io::numberIn(withoutBrackets(field));
}

} // namespace

io_HercIn::io_HercIn(const QString& fileName, const QString& libName, const QString& cellName,
                     const QString& viewName)
    : m_file(fileName, libName, cellName, viewName)
{}

void io_HercIn::parse()
{
    while (m_file.readLine())
        parseLine();
    m_file.finish();
}

void io_HercIn::parseLine()
{
    // The view points into the current line, so it must not be used after the next `readLine`.
    const auto startsWith = [line = withoutIndent(m_file.line())](std::string_view words) {
        return cppStartsWithNoCase(line, words);
    };
    // Tested first, so that a library or structure with "comment" in its name does not replace the
    // description.
    if (startsWith("Library name") || startsWith("Structure name") || startsWith("#####--- ERR_"))
        return;
    if (startsWith("Structure     ")) {
        // A rule stands under the heading of a table.
        m_file.readLine();
        parseErrorFlag();
    } else if (cppToUpper(m_file.line()).find("COMMENT") != std::string::npos) {
        parseComment();
    }
}

void io_HercIn::parseErrorFlag()
{
    while (m_file.readLine() && !withoutIndent(m_file.line()).empty()) {
        // The first column names the structure. An indented line may leave it blank.
        const std::vector<std::string_view> fields = cppSplit(m_file.line());
        // "TOP (1, 2) (3, 4)" has five fields and loses the first, while an indented "(1, 2) (3,
        // 4)" keeps its four.
        const bool isNamed =
            !cppIsSpace(m_file.line().front()) || (fields.size() > 4 && !numberIn(fields[0]));
        const auto numbers = std::span(fields).subspan(isNamed);
        if (numbers.size() < 4) {
            m_file.reportShortLine(4);
            continue;
        }
        const std::optional<cdb::Point> from = pointAt(numbers[0], numbers[1]);
        const std::optional<cdb::Point> to = pointAt(numbers[2], numbers[3]);
        if (from && to)
            m_file.markPolygon(io::cornersBetween(*from, *to), m_description);
    }
}

void io_HercIn::parseComment()
{
    constexpr std::string_view label = "\tCOMMENT = ";
    m_description.clear();
    for (std::string_view rest = m_file.line(); !rest.empty();) {
        const std::string_view text = rest.substr(0, rest.find(label));
        m_description += text;
        // Each label is cut out and the text around it joined. Without a label the whole line is
        // taken, and the `min` stops at its end.
        rest.remove_prefix(std::min(text.size() + label.size(), rest.size()));
    }
    std::erase(m_description, '"');
}

std::optional<cdb::Point> io_HercIn::pointAt(std::string_view x, std::string_view y) const
{
    const int units = m_file.view().dbuPerUU();
    // A field that is no number counts as 0, while one too large for a double is NaN and gives no
    // point.
    return m_file.pointAt(numberIn(x).value_or(0) * units, numberIn(y).value_or(0) * units);
}
