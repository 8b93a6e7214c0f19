#pragma once

#include "libcdb/cellView.h"
#include "libgeom/geom_EdgeLayer.h"

#include <functional>
#include <set>

namespace io {

/// A cell view as the geometry engine sees it: layer by layer, the outlines of its shapes, vias and
/// multi-part paths, and those of the cells below it. The views must not change while this object is in use.
class FlatLayout {
public:
    /// The operations differ in what they say about shapes that have no area.
    enum class Client { Boolean, FlatCompare, TiledCompare };

    /// One placement of a master that does not exist.
    struct Unbound {
        std::string cellName;
        cdb::Point origin;
        orient_t orient;
        double magnification;

        friend auto operator<=>(const Unbound&, const Unbound&) = default;
    };

    /// Coordinates are multiplied by `scale`. Throws when the hierarchy is cyclic.
    FlatLayout(cdb::cellView& top, Client client, bool hierarchical, double scale = 1.0);

    /// The layers below the system layers that have anything on them.
    std::set<int> usedLayers() const;

    /// The outlines on a layer. Throws when one leaves the coordinate range, or when they are too many to
    /// hold.
    geom_EdgeLayer outlines(int layer) const;

    /// Sorted; empty unless the layout is hierarchical.
    std::vector<Unbound> unboundPlacements() const;

private:
    struct Child {
        const cdb::inst* instance;
        size_t cell;
    };
    struct Cell {
        const cdb::cellView* view;
        std::set<int> layers;
        std::vector<Child> children;
        std::vector<const cdb::inst*> unbound;
    };

    /// Calls `visit` for the top cell and for each placement of a cell with a size above 0 in or below it.
    void forEachPlacement(const std::vector<double>& sizes,
                          const std::function<void(size_t cell, const cdb::transform&)>& visit) const;

    /// Masters come before the cells that place them, so the top cell is the last.
    std::vector<Cell> m_cells;
    Client m_client;
    double m_scale;
};

} // namespace io
