// The flat compare.
#include "translators/verify/io_Compare.h"

#include "translators/common/exceptions.h"
#include "translators/common/progress.h"
#include "translators/verify/comparison.h"

namespace {

// Counts the layers in the view's own list, without the system layers, whose numbers start at
// `FirstSystem`. Cells below are not looked into.
int countOwnLayers(const cdb::cellView& view)
{
    return int(std::ranges::count_if(view.getLppList(), [](const cdb::lpp* objects) {
        return objects->layer() < cdb::Layer::FirstSystem;
    }));
}

// Looks at the two counts alone: views with layers 1, 2 and layers 1, 3 have two each and give no
// warning. The result of the compare does not depend on it.
void warnOfLayerCounts(const cdb::cellView& first, const cdb::cellView& second)
{
    if (countOwnLayers(first) != countOwnLayers(second))
        db::warn("Cell %s has %d layers, cell %s has %d layers\n", io::fullName(first).c_str(),
                 countOwnLayers(first), io::fullName(second).c_str(), countOwnLayers(second));
}

/// The technology that names a layer. Layers are matched by number, so a layer that only one side has is
/// named by that side.
const cdb::techFile& namingTech(const io::Comparison& comparison, int layer)
{
    // An empty name means that the technology does not name the layer. When neither does, the
    // second technology is returned and the messages show an empty name.
    return *comparison.first.tech.getLayerName(layer) ? comparison.first.tech : comparison.second.tech;
}

int compareLayer(io::Comparison& comparison, int layer, bool warnCounts)
{
    const auto& first = comparison.first;
    const auto& second = comparison.second;
    const geom_EdgeLayer a = first.layout.outlines(layer);
    const geom_EdgeLayer b = second.layout.outlines(layer);
    const auto warnOfCounts = [&] {
        // Each side's own name, or the other's where it has none.
        const char* firstName = first.tech.getLayerName(layer);
        const char* secondName = second.tech.getLayerName(layer);
        db::warn("%zu shapes on layer %s in 1st cell %s, %zu shapes on layer %s in 2nd cell %s\n", a.size(),
                 *firstName ? firstName : secondName, first.view.cellName(), b.size(),
                 *secondName ? secondName : firstName, second.view.cellName());
    };
    if (warnCounts && a.size() != b.size())
        warnOfCounts();
    // An empty side is reported even without `warnCounts`. The comparison still runs, since the
    // other side may have shapes.
    if (a.empty() || b.empty())
        warnOfCounts();
    return comparison.compare(a, b);
}

void compareAllLayers(io::Comparison& comparison, bool warnCounts)
{
    std::set<int> layers = comparison.first.layout.usedLayers();
    layers.merge(comparison.second.layout.usedLayers());
    // Layers in the first view's own list are visited even when its layout does not count them as
    // used.
    for (const cdb::lpp* objects : comparison.first.view.getLppList())
        layers.insert(objects->layer());

    for (const int layer : layers) {
        const cdb::techFile& tech = namingTech(comparison, layer);
        db::info("Comparing layer %s %s\n", tech.getLayerName(layer), tech.getLayerPurpose(layer));
        io::processEvents();
        // System layers are skipped only here, where all layers are asked for. One that the caller
        // gives by number goes straight to `compareLayer`.
        if (layer >= cdb::Layer::FirstSystem)
            continue;
        if (const int count = compareLayer(comparison, layer, warnCounts); count > 0)
            db::error("Found %d differences on layer %s %s\n", count, tech.getLayerName(layer),
                      tech.getLayerPurpose(layer));
    }
}

} // namespace

int io_Compare::compareCells(const char* lib1, const char* cell1, const char* view1, const char* lib2,
                             const char* cell2, const char* view2, short layer, bool hierarchical,
                             bool warnCounts, short outLayer, int outCell)
try {
    cdb::cellView& first = io::findComparedView(lib1, cell1, view1);
    cdb::cellView& second = io::findComparedView(lib2, cell2, view2);
    if (layer == -1)
        warnOfLayerCounts(first, second);

    io::Comparison comparison(first, second, io::FlatLayout::Client::FlatCompare,
                              {.hierarchical = hierarchical, .outLayer = outLayer, .outCell = outCell});
    if (layer < 0)
        compareAllLayers(comparison, warnCounts);
    else
        compareLayer(comparison, layer, warnCounts);
    // The counts of single layers only serve the messages. The result is `comparison.total()`, so
    // it is read after the last layer and the unbound instances have been compared.
    comparison.compareUnboundInstances();
    comparison.writeMarkers();

    if (comparison.total() != 0)
        db::error("'%s' has %d differences with '%s'\n", io::fullName(first).c_str(), comparison.total(),
                  io::fullName(second).c_str());
    else
        db::info("'%s' matches '%s'\n", io::fullName(first).c_str(), io::fullName(second).c_str());
    return comparison.total();
} catch (...) {
    // The try block spans the whole function, so a failure to open a view ends here too. The
    // comparison is already destroyed at this point. The -1 keeps a failure apart from 0, which is
    // a match.
    io::reportException();
    return -1;
}
