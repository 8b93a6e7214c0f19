// What the flat and the tiled compare share.
#pragma once

#include "libcdb/library.h"
#include "libgeom/geom_Tiles.h"
#include "translators/verify/flatLayout.h"

namespace io {

/// The cell view of these names; throws when there is none.
cdb::cellView& findComparedView(const char* lib, const char* cell, const char* view);

/// Library, cell and view name, as the messages give them.
std::string fullName(const cdb::cellView& view);

/// Two layouts and the differences that have been found between them.
class Comparison {
public:
    struct Options {
        bool hierarchical;
        int outLayer;
        /// 1 or 2 for the view that gets the markers.
        int outCell;
    };

    struct Side {
        cdb::cellView& view;
        const cdb::techFile& tech;
        FlatLayout layout;
    };

    /// `scale` takes the second view's coordinates to the first's.
    Comparison(cdb::cellView& view1, cdb::cellView& view2, FlatLayout::Client mode, const Options& options,
               double scale = 1.0);

    /// Finds the differences between the outlines of one layer, and returns their number.
    int compare(const geom_EdgeLayer& a, const geom_EdgeLayer& b, const geom_Tiles& tiles = {});

    /// What a missing master holds is unknown, so each placement of one that only one side has is a
    /// difference.
    void compareUnboundInstances();

    /// Writes the markers. That comes last, because their layer may be one of those that are compared.
    void writeMarkers();

    /// The view that gets the markers, or null.
    cdb::cellView* markedView() const { return m_marked; }
    int total() const { return dbClamp(m_total); }

    const Side first;
    const Side second;

private:
    cdb::cellView* m_marked;
    int m_markerLayer;
    double m_markerScale;
    geom_PolygonReporter m_differences;
    int64_t m_total = 0;
};

} // namespace io
