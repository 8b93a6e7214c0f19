#pragma once

#include "translators/common/api.h"
#include "translators/verify/reportFile.h"

/// Reads a DRC error report of tables of rectangles into marker shapes, whose property "drcWhy" is the
/// comment of their check.
class LAYOUTIO_API io_HercIn {
public:
    /// Makes the view when it is missing. Throws when the library, the view or the file cannot be opened.
    io_HercIn(const QString& fileName, const QString& libName, const QString& cellName,
              const QString& viewName);

    /// Reads the file, once. Its coordinates are in user units.
    void parse();

private:
    void parseLine();
    /// The error lines of one table.
    void parseErrorFlag();
    void parseComment();
    std::optional<cdb::Point> pointAt(std::string_view x, std::string_view y) const;

    io::ReportFile m_file;
    std::string m_description;
};
