#pragma once

#include "translators/common/api.h"
#include "translators/verify/reportFile.h"

/// Reads a Calibre ASCII results database into marker shapes, whose property "drcWhy" is the text of their
/// check.
class LAYOUTIO_API io_CalibreIn {
public:
    /// Makes the view when it is missing. Throws when the library, the view or the file cannot be opened.
    io_CalibreIn(const QString& fileName, const QString& libName, const QString& cellName,
                 const QString& viewName);

    /// Reads the file, once. Its coordinates are taken as database units.
    void parse();

    /// Whether `parse` gave up because the header does not fit the view.
    bool isAborted() const { return m_aborted; }

private:
    bool parseHeader();
    /// One rule check, its count line and text, and its results.
    void parseError();
    void parseRuleDescription(int64_t lines, const std::string& checkName);
    void parsePolygon(int64_t vertices);
    void parseEdges(int64_t edges);
    /// Takes the current line as a placement, if it is one, and moves on.
    void parseCellName();
    /// The point in the view, or nothing when it is out of range.
    std::optional<cdb::Point> placedPoint(std::string_view x, std::string_view y) const;

    io::ReportFile m_file;
    bool m_aborted = false;
    std::string m_description;
    /// The images of the x axis, of the y axis and of the origin.
    std::array<double, 6> m_placement = {1, 0, 0, 1, 0, 0};
};
