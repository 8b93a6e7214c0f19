/*
 * Reads a Calibre results file and draws its results as markers in a cell view. The header line is
 * held against the view first; then parseError takes one check at a time: a name, a count line
 * with its description if there is one, and the results. The parsers share the current line of
 * m_file: parseError starts on a check's name and leaves the first line it could not use, while
 * the parsers of results stop on their own last line. The numbers of a CN line stay in m_placement
 * and move the coordinates that follow until the next such line.
 */
#include "translators/verify/io_CalibreIn.h"

namespace {

using Fields = std::vector<std::string_view>;

bool isDigits(std::string_view field)
{
    return std::ranges::all_of(field, cppIsDigit);
}

/// The count that a field begins with. One that is too large to hold is more than any file has.
int64_t countIn(std::string_view field)
{
    return cppTakeNumber<int64_t>(field).value_or(INT64_MAX);
}

/// A field that is no integer counts as 0, unless it is a number that no coordinate can hold.
double numberIn(std::string_view field)
{
    if (const std::optional<int64_t> whole = cppToNumber<int64_t>(field))
        return double(*whole);
    // So 250 gives 250 and 12.5 gives 0, while 1e12 is kept, for pointAt to judge.
    const double number = io::numberIn(field).value_or(0);
    return dbFits(number) ? 0 : number;
}

/// The current and the original number of results, the number of text lines, and a date.
bool isCountLine(const Fields& fields)
{
    return fields.size() >= 3 && isDigits(fields[0]) && isDigits(fields[1]) && cppIsDigit(fields[2].front());
}

/// "p" or "e", an ordinal, and the number of vertices or edges.
bool isResultHeader(const Fields& fields)
{
    return fields.size() == 3 && (cppIsEqualNoCase(fields[0], "p") || cppIsEqualNoCase(fields[0], "e")) &&
           isDigits(fields[1]) && isDigits(fields[2]);
}

} // namespace

io_CalibreIn::io_CalibreIn(const QString& fileName, const QString& libName, const QString& cellName,
                           const QString& viewName)
    : m_file(fileName, libName, cellName, viewName)
{}

void io_CalibreIn::parse()
{
    m_aborted = !parseHeader();
    if (m_aborted)
        return;
    // The header line is still the current one; this goes on to the first check name.
    m_file.readLine();
    while (!m_file.atEnd())
        parseError();
    m_file.finish();
}

bool io_CalibreIn::parseHeader()
{
    m_file.readLine();
    if (m_file.line().empty() || cppIsSpace(m_file.line().front())) {
        db::error("Calibre cell name not found! Aborting.\n");
        return false;
    }
    // There is a first field, because a line that is empty or begins with a space was refused
    // above.
    const Fields fields = cppSplit(m_file.line());
    const cdb::cellView& view = m_file.view();
    const bool isOtherCell = fields[0] != view.cellName();
    if (isOtherCell)
        db::warn("Calibre cell name %s does not match current cell %s\n", std::string(fields[0]).c_str(),
                 view.cellName());
    const int precision = fields.size() > 1 ? dbRound(numberIn(fields[1])) : view.dbuPerUU();
    if (precision == view.dbuPerUU())
        return true;
    db::warn("Calibre dbu %d does not match current cell %d\n", precision, view.dbuPerUU());
    if (isOtherCell)
        db::warn("This does not appear to be a Calibre error file... aborting.\n");
    // A wrong name or a wrong precision alone gives a warning; the two together stop the reading.
    return !isOtherCell;
}

void io_CalibreIn::parseError()
{
    // A copy, because the next readLine replaces the line.
    const std::string checkName = m_file.line();
    m_file.readLine();
    if (const Fields fields = cppSplit(m_file.line()); isCountLine(fields)) {
        parseRuleDescription(countIn(fields[2]), checkName);
        m_file.readLine();
    }
    // The fields are views into the current line, so they are split again after each readLine.
    for (Fields fields; isResultHeader(fields = cppSplit(m_file.line())); m_file.readLine()) {
        if (fields[0] == "e")
            parseEdges(countIn(fields[2]));
        else
            parsePolygon(countIn(fields[2]));
    }
}

void io_CalibreIn::parseRuleDescription(int64_t lines, const std::string& checkName)
{
    const int header = m_file.lineNumber();
    m_description = lines == 0 ? checkName : "";
    int64_t read = 0;
    for (; read < lines && m_file.readLine(); ++read)
        m_description += m_file.line() + '\n';
    // A count past the end of the file has taken in every result after it.
    if (read != lines)
        m_file.reportPartResult(header, read, lines, true);
}

void io_CalibreIn::parsePolygon(int64_t vertices)
{
    const int header = m_file.lineNumber();
    std::vector<cdb::Point> points;
    for (int64_t i = 0; i < vertices && m_file.readLine(); ++i) {
        // A CN line is looked for before the first vertex only, whereas parseEdges looks for one
        // before each edge.
        if (i == 0)
            parseCellName();
        // A line that gives no point still counts in i: with one bad line of 4, points holds 3,
        // and the whole result is reported and not drawn.
        if (const Fields fields = cppSplit(m_file.line()); fields.size() < 2)
            m_file.reportShortLine(2);
        else if (const std::optional<cdb::Point> point = placedPoint(fields[0], fields[1]))
            points.push_back(*point);
    }
    // A result that is not whole would draw a marker of another shape.
    if (int64_t(points.size()) != vertices)
        m_file.reportPartResult(header, int64_t(points.size()), vertices);
    else if (!points.empty())
        m_file.markPolygon(points, m_description);
}

void io_CalibreIn::parseEdges(int64_t edges)
{
    const int header = m_file.lineNumber();
    std::vector<std::array<cdb::Point, 4>> boxes;
    for (int64_t i = 0; i < edges && m_file.readLine(); ++i) {
        parseCellName();
        const Fields fields = cppSplit(m_file.line());
        if (fields.size() < 4) {
            m_file.reportShortLine(4);
            continue;
        }
        const std::optional<cdb::Point> from = placedPoint(fields[0], fields[1]);
        const std::optional<cdb::Point> to = placedPoint(fields[2], fields[3]);
        if (from && to)
            boxes.push_back(io::cornersBetween(*from, *to));
    }
    // Nothing is drawn until all edges have been read, so a result that is not whole leaves no
    // marker.
    if (int64_t(boxes.size()) != edges)
        return m_file.reportPartResult(header, int64_t(boxes.size()), edges);
    for (const auto& box : boxes)
        m_file.markPath(box, m_description);
}

void io_CalibreIn::parseCellName()
{
    if (!cppStartsWithNoCase(m_file.line(), "CN "))
        return;
    // The word, a cell name and a flag stand before the numbers.
    constexpr size_t firstNumber = 3;
    const Fields fields = cppSplit(m_file.line());
    if (fields.size() >= firstNumber + m_placement.size())
        std::ranges::transform(std::span(fields).subspan(firstNumber, m_placement.size()),
                               m_placement.begin(), numberIn);
    else
        db::error("Expecting a cell name, a flag and %zu numbers after CN for line %s\n", m_placement.size(),
                  m_file.line().c_str());
    // Done after an error too, so that the callers go on with the line after the CN line.
    m_file.readLine();
}

std::optional<cdb::Point> io_CalibreIn::placedPoint(std::string_view x, std::string_view y) const
{
    const auto& m = m_placement;
    // With the numbers 0 1 -1 0 100 200, the point (10, 5) goes to x = -5 + 100 = 95 and y = 10 +
    // 200 = 210. The sums are in double, so large values reach pointAt without integer overflow.
    const double placedX = m[0] * numberIn(x) + m[2] * numberIn(y) + m[4];
    const double placedY = m[1] * numberIn(x) + m[3] * numberIn(y) + m[5];
    return m_file.pointAt(placedX, placedY);
}
