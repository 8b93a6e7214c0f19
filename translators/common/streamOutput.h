// What the GDSII and OASIS writers do alike.
#pragma once

#include "libcdb/library.h"
#include "translators/common/nameList.h"
#include "translators/common/streamOptions.h"

namespace io {

/// Which layers are written.
struct LayerFilter {
    /// A layer number, `allLayers` or `visibleLayers`.
    int outputLayer = allLayers;
    /// Whether instances are written whatever the layer.
    bool keepsInstances = true;

    bool passes(const cdb::techFile& tech, int layer) const;
};

/// The names in `list`, which may be null, without their quotation marks.
NameList unquotedNames(const char* list);

/// Reports as an error that a write of `lib` found no cell to write, and why: the cell list named none or
/// none of those it named, or no cell has a view of the list. The file is then left as it was.
void reportNoCellToWrite(const cdb::library& lib, const NameList& views, const NameList& cells,
                         bool allCells);

/// The cells that stand for vias in a file. Those that it has to make are gone when it is.
class ViaCells {
public:
    ViaCells() = default;
    ~ViaCells();
    ViaCells(const ViaCells&) = delete;
    ViaCells& operator=(const ViaCells&) = delete;

    /// The "layout" view of the cell that is named after a via of `lib`; a missing one is made from the via's
    /// boxes. Throws when the via has no name.
    cdb::cellView& cellOf(const cdb::via& definition, cdb::library& lib);

    /// Every view that `cellOf` has given, in the order of first use.
    std::span<cdb::cellView* const> used() const { return m_used; }

private:
    std::unordered_map<const cdb::via*, cdb::cellView*> m_byVia;
    std::vector<cdb::cellView*> m_used;
    std::vector<cdb::cellView*> m_generated;
};

/// The polygon that is written for an ellipse, counter-clockwise from its rightmost point. Coordinates are
/// truncated and then, but for that first point, moved to the nearest multiple of `snapGrid` unless that is
/// 0.
std::vector<cdb::Point> ellipsePoints(const cdb::ellipse& shape, int snapGrid = 0);

/// Likewise the points of an arc, from its start angle over its span.
std::vector<cdb::Point> arcPoints(const cdb::arc& shape, int snapGrid);

} // namespace io
