#pragma once

#include "libcdb/cdb.h"

#include <functional>
#include <iosfwd>
#include <map>

namespace host {

/// What the steps of one run share. The look-ups throw a `cppException`, which fails the step.
class Context {
public:
    explicit Context(std::ostream& out) : out(out) {}

    /// The current library. Until a step chooses one it is "work", which is made when it is first needed.
    cdb::library& library();
    void setLibrary(cdb::library& lib) { m_library = &lib; }

    /// A cell view of the current library. An empty `cellName` means the only cell with such a view that no
    /// other one places.
    cdb::cellView& cellView(const std::string& cellName, const std::string& viewName);

    /// A layer of the current library, given as NAME:PURPOSE, as NAME for the purpose "drawing", or as a
    /// stream pair such as 68/20. With `create`, a missing one is made.
    int layer(const std::string& text, bool create = false);

    /// Where results go.
    std::ostream& out;

    /// By library, the cell that the last DXF drawing read into it became; a drawing is written from that
    /// cell when no other is named.
    std::map<std::string, std::string, std::less<>> drawings;
    /// How many errors the run has reported so far.
    std::function<size_t()> errorCount = [] { return size_t(0); };

    /// Set by a step that has failed without reporting an error.
    bool failed = false;
    /// Set by a step that has succeeded whatever errors it reported.
    bool errorsAreHarmless = false;

private:
    cdb::cellView& topCellView(const std::string& viewName);

    cdb::library* m_library = nullptr;
};

/// Whether a file of that name is meant to be compressed.
inline bool isGzipName(std::string_view fileName)
{
    return fileName.ends_with(".gz");
}

/// The pair that `text` gives as LAYER/DATATYPE, each from 0 to 65535.
std::optional<cdb::GdsPair> parseGdsPair(std::string_view text);

} // namespace host
