#pragma once

#include "libcdb/cellView.h"
#include "libcpp/cpp_streamreader.h"

#include <QString>

#include <optional>

namespace io {

/// What the readers of DRC reports share: the lines of a file, and the cell view that gets its markers.
class ReportFile {
public:
    /// Makes the view when it is missing. Throws when the library, the view or the file cannot be opened.
    ReportFile(const QString& fileName, const QString& libName, const QString& cellName,
               const QString& viewName);

    /// Moves on to the next line. At the end of the file it is false, and the line is empty.
    bool readLine();
    const std::string& line() const { return m_line; }
    /// The number of the current line, from 1.
    int lineNumber() const { return m_lineNumber; }
    bool atEnd() const { return m_atEnd; }

    /// Reports that the line does not hold `count` coordinates.
    void reportShortLine(int count) const;

    /// Reports a result, begun at `line`, of which only `read` of `wanted` lines of coordinates, or of
    /// text when `isText`, could be read, so that it draws nothing.
    void reportPartResult(int line, int64_t read, int64_t wanted, bool isText = false) const;

    /// The nearest point; nothing, and the line reported, when that is out of range.
    std::optional<cdb::Point> pointAt(double x, double y) const;

    cdb::cellView& view() const { return *m_view; }

    /// Draws a marker, as a polygon or as a path of no width, that gives `why` as its reason.
    void markPolygon(cdb::PointSpan points, std::string_view why);
    void markPath(cdb::PointSpan points, std::string_view why);

    /// Rebuilds the tree of the marker layer.
    void finish();

private:
    std::unique_ptr<cppStreamReader> m_stream;
    cdb::cellView* m_view = nullptr;
    std::string m_line;
    int m_lineNumber = 0;
    bool m_atEnd = false;
};

/// The decimal number that is the whole of `text`, or nothing. A number beyond what a double holds is NaN,
/// which is no coordinate, rather than nothing, which reads as 0.
std::optional<double> numberIn(std::string_view text);

/// The corners of the box between two points, starting at the first and along x.
inline std::array<cdb::Point, 4> cornersBetween(cdb::Point from, cdb::Point to)
{
    return {from, {to.x, from.y}, to, {from.x, to.y}};
}

} // namespace io
