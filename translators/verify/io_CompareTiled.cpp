// The tiled compare.
#include "translators/verify/io_Compare.h"

#include "translators/common/exceptions.h"
#include "translators/common/progress.h"
#include "translators/verify/comparison.h"

#include <cmath>

namespace {

using Side = io::Comparison::Side;

// The sizes are read only when `automatic` is false. `automatic` also decides whether a layer that
// is empty on both sides is left out.
struct TileOptions {
    int threads;
    bool automatic;
    /// In user units.
    double width;
    double height;
};

/// The numbers that one layer has in the two technologies; -1 where it has none.
struct LayerPair {
    int first;
    int second;
};

/// The layer of `to` that has the name and purpose of a layer of `from`. One without a name goes by its
/// number.
int counterpart(int layer, const cdb::techFile& from, const cdb::techFile& to)
{
    if (*from.getLayerName(layer))
        return to.getLayerNum(from.getLayerName(layer), from.getLayerPurpose(layer));
    // A number that only `to` names is a different layer, so there is no counterpart. With layer
    // 40 unnamed on both sides the result is 40; if `to` names its 40, the result is -1.
    return *to.getLayerName(layer) ? -1 : layer;
}

/// The layers that the technology defines or the layout uses.
std::set<int> layersOf(const Side& side)
{
    std::set<int> layers = side.layout.usedLayers();
    for (int layer = 0; layer < side.tech.numLayers(); ++layer) {
        if (*side.tech.getLayerName(layer))
            layers.insert(layer);
    }
    return layers;
}

// Pairs the layers of the two technologies and compares each pair in tiles. The area and the grid
// are worked out once, in the units of the first view, and serve every pair. It keeps references
// into the comparison, which must outlive it.
class TiledCompare {
public:
    TiledCompare(io::Comparison& comparison, const TileOptions& options, double scale)
        : m_comparison(comparison), m_first(comparison.first), m_second(comparison.second),
          m_options(options), m_area(cdb::transform(R0, {}, scale).transformRect(m_second.view.bBox())),
          m_grid(m_first.tech.mfgGridDbu() != 0 ? m_first.tech.mfgGridDbu() : m_second.tech.mfgGridDbu())
    {
        // In database units of the first view, added around the box that holds both views.
        constexpr int margin = 1000;
        m_area.unionWith(m_first.view.bBox());
        m_area = m_area.bias(margin);
    }

    void compareAllLayers()
    {
        db::info("Comparing all layers...\n");
        std::vector<LayerPair> pairs;
        for (const int layer : layersOf(m_first))
            pairs.push_back({layer, counterpart(layer, m_first.tech, m_second.tech)});
        for (const int layer : layersOf(m_second)) {
            // A layer of the second side that is already some pair's partner has been dealt with.
            // The rest exist only on the second side and are paired with -1, so that their shapes
            // are compared as well.
            if (std::ranges::find(pairs, layer, &LayerPair::second) == pairs.end())
                pairs.push_back({-1, layer});
        }
        for (const LayerPair pair : pairs) {
            db::info("Comparing layer %s %s\n", nameOf(pair), purposeOf(pair));
            if (const int count = compareLayers(pair); count != 0)
                db::error("%d differences found on layer %s %s.\n", count, nameOf(pair), purposeOf(pair));
        }
    }

    void compareOneLayer(int layer)
    {
        // The number belongs to the first technology if that names it, and otherwise to the
        // second. If only the second names layer 12, the pair is the first's layer of that name,
        // or -1, and 12. If neither does, it is 12 and 12.
        const LayerPair pair = *m_first.tech.getLayerName(layer)
                                   ? LayerPair{layer, counterpart(layer, m_first.tech, m_second.tech)}
                                   : LayerPair{counterpart(layer, m_second.tech, m_first.tech), layer};
        db::info("Comparing layer %s purpose %s\n", nameOf(pair), purposeOf(pair));
        compareLayers(pair);
    }

private:
    // Relies on at least one number of a pair being a real layer, which holds for the pairs made
    // above. The first technology has precedence.
    const char* nameOf(LayerPair pair) const
    {
        return pair.first >= 0 ? m_first.tech.getLayerName(pair.first)
                               : m_second.tech.getLayerName(pair.second);
    }

    const char* purposeOf(LayerPair pair) const
    {
        return pair.first >= 0 ? m_first.tech.getLayerPurpose(pair.first)
                               : m_second.tech.getLayerPurpose(pair.second);
    }

    int compareLayers(LayerPair pair)
    {
        io::processEvents();
        const geom_EdgeLayer a = m_first.layout.outlines(pair.first);
        io::processEvents();
        const geom_EdgeLayer b = m_second.layout.outlines(pair.second);
        // With tiles of a given size, a layer that is empty on both sides is not left out here and
        // goes through the comparison.
        if (m_options.automatic && a.empty() && b.empty()) {
            db::warn("No shapes on layer %s %s in 1st cellview - ignoring.\n", nameOf(pair), purposeOf(pair));
            return 0;
        }
        reportCounts(pair, a.size(), b.size());
        io::processEvents();
        // The first side's number of shapes sets the tiling, and the second's stands in when the
        // first is empty, so that a one-sided layer is still divided by its real load.
        return m_comparison.compare(a, b, tilesFor(a.empty() ? b.size() : a.size()));
    }

    // Only a message: the same area can be drawn with different numbers of shapes, so a mismatch
    // adds nothing to the count of differences.
    void reportCounts(LayerPair pair, size_t first, size_t second) const
    {
        if (first == second)
            return;
        if (second == 0)
            db::error("%zu shapes on layer %s purpose %s in 1st cellView, none in 2nd cellview\n", first,
                      nameOf(pair), purposeOf(pair));
        else if (first == 0)
            db::error("%zu shapes on layer %s purpose %s in 2nd cellView, none in 1st cellvew\n", second,
                      nameOf(pair), purposeOf(pair));
        else
            db::error(
                "Count on layer %s purpose %s in 1st cellview (%zu) does not match count in 2nd cellview "
                "(%zu)\n",
                nameOf(pair), purposeOf(pair), first, second);
    }

    geom_Tiles tilesFor(size_t shapes) const
    {
        // Automatic tiling splits both directions alike: 90000 shapes give sqrt(9) = 3, so 3 by 3
        // tiles of about 10000 shapes. With a given size of 20 user units at 1000 units each, an
        // extent of 50000 gives 2.5, rounded up to 3. There is at least one tile, even for no
        // shapes.
        const auto countAlong = [&](int64_t extent, double tileSize) {
            constexpr double shapesPerTile = 10000;
            const double count = m_options.automatic ? std::sqrt(double(shapes) / shapesPerTile)
                                                     : double(extent) / (m_first.view.dbuPerUU() * tileSize);
            return std::max(1, dbRound(std::ceil(count)));
        };
        // The smallest multiple of the grid with which `count` tiles cover the extent. For 50000,
        // 3 tiles and a grid of 5 that is 3334 * 5 = 16670, and three of them reach 50010. A size
        // given by the user thus sets the number of tiles, not their exact width.
        const auto sizeAlong = [&](int64_t extent, int count) {
            // A technology without a grid gives 0, which would be a division by zero below.
            const int64_t step = std::max(m_grid, 1);
            return std::max<int64_t>(1, (extent + count * step - 1) / (count * step)) * step;
        };
        const int columns = countAlong(m_area.width(), m_options.width);
        const int rows = countAlong(m_area.height(), m_options.height);
        return {.columns = columns,
                .rows = rows,
                .origin = m_area.lowerLeft(),
                .tileWidth = sizeAlong(m_area.width(), columns),
                .tileHeight = sizeAlong(m_area.height(), rows),
                .threads = m_options.threads};
    }

    io::Comparison& m_comparison;
    const Side& m_first;
    const Side& m_second;
    TileOptions m_options;
    // The constructor's initialisers for the area and the grid read `m_first` and `m_second`, so
    // these two must stay declared before them.
    cdb::Rect m_area;
    int m_grid;
};

/// The factor from the second view's database units to the first's. Throws when their user units differ.
double scaleBetween(const cdb::cellView& first, const cdb::cellView& second)
{
    const std::string views = cppFormat("cellView %s %s and cellView %s %s", first.cellName(),
                                        first.viewName(), second.cellName(), second.viewName());
    if (first.userUnits != second.userUnits)
        cppThrow(cppFormat("User units for %s are different!\n", views.c_str()));
    if (first.dbuPerUU() != second.dbuPerUU()) {
        db::warn("dbuPerUU for %s are different!\n", views.c_str());
        db::warn("dbuPerUU for cellView1 is %d, cellView2 is %d\n", first.dbuPerUU(), second.dbuPerUU());
    }
    // The cast keeps the fraction: 1000 and 2000 units give 0.5, where integer division would give
    // 0. Different units only earn a warning, because this factor makes up for them.
    return double(first.dbuPerUU()) / second.dbuPerUU();
}

// Brings the marked view up to date after its markers were written: its box, the tree of the layer
// and its state as edited. Does nothing without a view or without that layer.
void noteMarkers(cdb::cellView* view, int layer)
{
    if (!view || !view->getLpp(layer))
        return;
    view->updateBbox();
    view->getLpp(layer)->optimiseTree();
    view->setEdited(true);
    view->modDate(db_DateTime());
}

} // namespace

int io_Compare::compareCells2(const char* lib1, const char* cell1, const char* view1, const char* lib2,
                              const char* cell2, const char* view2, short layer, bool hierarchical,
                              bool /*warnCounts*/, int threads, bool autoTiles, double tileWidth,
                              double tileHeight, short outLayer, int outCell)
try {
    cdb::cellView& first = io::findComparedView(lib1, cell1, view1);
    db::info("CellView 1 is %s\n", io::fullName(first).c_str());
    cdb::cellView& second = io::findComparedView(lib2, cell2, view2);
    db::info("CellView 2 is %s\n", io::fullName(second).c_str());
    const double scale = scaleBetween(first, second);
    // Written as a negation so that NaN is refused too. `tilesFor` divides by these sizes, but
    // only when the tiles are not automatic.
    if (!autoTiles && !(tileWidth > 0 && tileHeight > 0))
        cppThrow("The tile width and height must be above 0\n");
    if (layer < -1 || layer >= cdb::Layer::Count)
        cppThrow(cppFormat("There is no layer %d\n", layer));

    io::Comparison comparison(first, second, io::FlatLayout::Client::TiledCompare,
                              {.hierarchical = hierarchical, .outLayer = outLayer, .outCell = outCell},
                              scale);
    // Takes the same scale as the comparison, or the tiles would not cover the second view's
    // scaled shapes.
    TiledCompare tiled(comparison, {threads, autoTiles, tileWidth, tileHeight}, scale);
    if (layer == -1)
        tiled.compareAllLayers();
    else
        tiled.compareOneLayer(layer);
    comparison.compareUnboundInstances();
    comparison.writeMarkers();

    if (comparison.total() > 0) {
        db::error("A total of %d differences found between '%s' and '%s'.\n", comparison.total(),
                  io::fullName(first).c_str(), io::fullName(second).c_str());
        // Must follow `writeMarkers`, as it looks up the layer that holds the markers.
        noteMarkers(comparison.markedView(), outLayer);
    } else {
        db::info("CellViews '%s' and '%s' are identical.\n", io::fullName(first).c_str(),
                 io::fullName(second).c_str());
    }
    return comparison.total();
} catch (...) {
    io::reportException();
    return -1;
}
