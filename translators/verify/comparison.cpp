/*
 * Finds where two cellviews differ, both by an exclusive or of their edge layers and by the
 * placements of missing cells. Each comparison adds to m_total, and compare also collects the
 * outlines in m_differences when one of the views is to be marked. writeMarkers comes after the
 * comparisons and draws what was collected into that view, in the view's own coordinates.
 */
#include "translators/verify/comparison.h"

#include "libcpp/cpp_exception.h"
#include "libgeom/geom_Boolean.h"
#include "translators/verify/polygonReporter.h"

namespace io {
namespace {

/// Counts differences, and keeps them when they are to be marked.
struct DifferenceCounter final : geom_PartitionReporter {
    // Not owned. Null when no view is to be marked; the differences are then only counted.
    geom_PolygonReporter* keeper = nullptr;
    int64_t count = 0;

    void report(cdb::PointSpan outline, bool isHole) override
    {
        count += !isHole || !keeper;
        if (keeper)
            keeper->report(outline, isHole);
    }
};

class MarkerWriter final : public PolygonReporter {
public:
    MarkerWriter(cdb::cellView* view, int layer, double scale)
        : PolygonReporter(view, layer), m_scaling(R0, {}, scale)
    {}

    void report(cdb::PointSpan outline, bool isHole) override
    {
        // The outline is read-only, so it is scaled in a copy, whose buffer is reused from one
        // report to the next.
        m_scaled.assign(outline.begin(), outline.end());
        m_scaling.transformPointList(m_scaled);
        PolygonReporter::report(m_scaled, isHole);
        // A hole gets no property of its own; it is cut out later by cutHoles.
        if (isHole)
            return;
        getPoly()->dbAddProp("drcWhy", "Unmatched shape");
        if (const size_t size = getPoly()->points().size(); size < 3)
            db::msgNoPrompt("Invalid polygon size %zu (1st coord (%d %d)!\n", size, m_scaled[0].x,
                            m_scaled[0].y);
    }

private:
    cdb::transform m_scaling;
    std::vector<cdb::Point> m_scaled;
};

} // namespace

// An unknown library or cellview throws, so the caller gets a reference and has no null to test.
cdb::cellView& findComparedView(const char* lib, const char* cell, const char* view)
{
    for (const char* name : {lib, cell, view})
        cppCheckPointer(name, "the name of a library, cell or view");
    const cdb::library* library = db::getLibByName(lib);
    if (!library)
        cppThrow(cppFormat("Unknown library %s\n", lib));
    cdb::cellView* found = library->dbFindCellViewByName(cell, view);
    if (!found)
        cppThrow(cppFormat("Failed to open cellview %s %s %s\n", lib, cell, view));
    return *found;
}

std::string fullName(const cdb::cellView& view)
{
    return cppFormat("%s %s %s", view.libName(), view.cellName(), view.viewName());
}

// Only the second layout is scaled, so the comparison runs in the first view's coordinates and
// markers for the second must be scaled back. With a scale of 2, its point (10, 10) is compared at
// (20, 20), and a marker there is written at (10, 10). An outCell other than 1 or 2 marks nothing.
Comparison::Comparison(cdb::cellView& view1, cdb::cellView& view2, FlatLayout::Client mode,
                       const Options& options, double scale)
    : first{view1, *view1.lib()->tech(), {view1, mode, options.hierarchical}},
      second{view2, *view2.lib()->tech(), {view2, mode, options.hierarchical, scale}},
      m_marked(options.outCell == 1   ? &view1
               : options.outCell == 2 ? &view2
                                      : nullptr),
      m_markerLayer(options.outLayer), m_markerScale(options.outCell == 2 ? 1 / scale : 1)
{}

int Comparison::compare(const geom_EdgeLayer& a, const geom_EdgeLayer& b, const geom_Tiles& tiles)
{
    DifferenceCounter counter;
    counter.keeper = m_marked ? &m_differences : nullptr;
    tiles.TileXor(a, b, counter);
    // The total takes the full 64-bit count; only the returned value is clamped.
    m_total += counter.count;
    return dbClamp(counter.count);
}

void Comparison::compareUnboundInstances()
{
    const auto a = first.layout.unboundPlacements();
    const auto b = second.layout.unboundPlacements();
    std::vector<FlatLayout::Unbound> unmatched;
    // Both lists must be sorted. Duplicates count singly: a placement found three times in one and
    // once in the other leaves two unmatched.
    std::ranges::set_symmetric_difference(a, b, std::back_inserter(unmatched));
    m_total += int64_t(unmatched.size());

    std::map<std::string_view, size_t> counts;
    // The zero entries make cells whose placements all match show up in the warning below. Seeding
    // from `a` is enough, since a cell found only in `b` is wholly unmatched.
    for (const auto& placement : a)
        counts.try_emplace(placement.cellName);
    for (const auto& placement : unmatched)
        ++counts[placement.cellName];
    for (const auto& [name, count] : counts) {
        if (count > 0)
            db::error("%zu placements of the missing cell %s are in one cellview only\n", count, name.data());
        else
            db::warn("Cell %s is missing; only its placements are compared\n", name.data());
    }
}

void Comparison::writeMarkers()
{
    if (!m_marked)
        return;
    MarkerWriter writer(m_marked, m_markerLayer, m_markerScale);
    geom_Boolean::FeedThru(m_differences.getBaseLayer(), writer);
    // Holes are reported separately from outlines, so they are cut once FeedThru has delivered
    // both.
    writer.cutHoles();
}

} // namespace io
