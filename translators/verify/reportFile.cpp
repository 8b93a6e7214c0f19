/*
 * Gives the report readers their lines and draws their markers in a cell view. A reader pulls a
 * line, turns its fields into points with `numberIn` and `pointAt`, and passes these on with a
 * reason. Error messages quote the current line, so they must come before the next `readLine`.
 * `finish` belongs after the last marker.
 */
#include "translators/verify/reportFile.h"

#include "libcdb/library.h"
#include "libcpp/cpp_exception.h"

#include <charconv>
#include <limits>

namespace io {

ReportFile::ReportFile(const QString& fileName, const QString& libName, const QString& cellName,
                       const QString& viewName)
{
    cdb::library* lib = db::getLibByName(libName.toStdString());
    if (!lib)
        cppThrow(cppFormat("Unknown library %s\n", qUtf8Printable(libName)));
    try {
        m_stream = std::make_unique<cppStreamReader>(fileName.toStdString());
    } catch (const cppException&) {
        cppThrow(cppFormat("Can't open file %s\n", qUtf8Printable(fileName)));
    }
    // Opened after the file, since this makes a missing view: a wrong file name leaves no new view
    // behind.
    m_view = lib->dbOpenCellView(cellName.toStdString(), viewName.toStdString(), 'a');
    if (!m_view)
        cppThrow(cppFormat("Failed to open cellview %s %s %s\n", lib->libName(), qUtf8Printable(cellName),
                           qUtf8Printable(viewName)));
}

bool ReportFile::readLine()
{
    // The end is remembered, so the stream is not read again after it.
    m_atEnd = m_atEnd || !m_stream->readLine(m_line);
    if (m_atEnd)
        m_line.clear();
    else
        ++m_lineNumber;
    return !m_atEnd;
}

void ReportFile::reportShortLine(int count) const
{
    db::error("Expecting %d coordinates for line %s\n", count, m_line.c_str());
}

void ReportFile::reportPartResult(int line, int64_t read, int64_t wanted, bool isText) const
{
    db::error("Result of line %d left out: %lld of its %lld %s lines could be read\n", line,
              static_cast<long long>(read), static_cast<long long>(wanted), isText ? "text" : "coordinate");
}

std::optional<cdb::Point> ReportFile::pointAt(double x, double y) const
{
    if (dbFits(x) && dbFits(y))
        return cdb::Point(x, y);
    db::error("Coordinates out of range for line %s\n", m_line.c_str());
    return std::nullopt;
}

std::optional<double> numberIn(std::string_view text)
{
    if (const std::optional<double> number = cppToNumber<double>(text))
        return number;
    const char* end = text.data() + text.size();
    // `from_chars` takes no leading plus, so it is skipped, but "+-5" must stay invalid. "1e999"
    // becomes NaN, while "1e999x" is nothing, because the number does not reach the end.
    const bool hasPlus = text.starts_with('+') && !text.starts_with("+-");
    double unused = 0;
    const auto [last, error] = std::from_chars(text.data() + hasPlus, end, unused);
    if (error == std::errc::result_out_of_range && last == end)
        return std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
}

void ReportFile::markPolygon(cdb::PointSpan points, std::string_view why)
{
    m_view->dbCreatePolygon(points, cdb::Layer::Markers)->dbAddProp("drcWhy", why);
}

void ReportFile::markPath(cdb::PointSpan points, std::string_view why)
{
    m_view->dbCreatePath(points, cdb::Layer::Markers, {})->dbAddProp("drcWhy", why);
}

void ReportFile::finish()
{
    // The layer may be missing when nothing was drawn.
    if (cdb::lpp* markers = m_view->getLpp(cdb::Layer::Markers))
        markers->optimiseTree();
}

} // namespace io
