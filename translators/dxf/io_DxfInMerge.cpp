// Joining the lines and arcs of a drawing into polygons.
#include "translators/dxf/io_DxfIn.h"

#include "libcpp/cpp_exception.h"
#include "libgeom/geom_Boolean.h"

using namespace cdb;

namespace {

/// Draws the merged polygons on one layer, and counts them.
class dxfReporter : public geom_PartitionReporter {
public:
    dxfReporter(cellView& view, int layer) : m_view(view), m_layer(layer) {}

    void report(PointSpan outline, bool isHole) override
    {
        ++count;
        if (isHole)
            db::error("hole encountered!\n");
        else if (outline.size() < 4)
            m_view.dbCreateLine(outline, m_layer);
        else
            m_view.dbCreatePolygon(outline, m_layer);
    }

    int count = 0;

private:
    cellView& m_view;
    int m_layer;
};

void addEdges(geom_SegLayer& edges, PointSpan run)
{
    for (size_t i = 1; i < run.size(); ++i)
        edges.AddEdge(run[i - 1], run[i]);
}

} // namespace

void io_DxfIn::mergeLayers(cellView* view)
{
    cppCheckPointer(view, "view");
    for (const lpp* objects : view->getLppList()) {
        if (objects->size() == 0)
            continue;
        db::info("Pre merge shape count in cell %s= %zu\n", view->cellName(), objects->size());
        geom_SegLayer edges;
        for (const dbObj* object : *objects) {
            if (object->kind() == ObjKind::Line)
                addEdges(edges, static_cast<const line*>(object)->points());
            else if (object->kind() == ObjKind::Arc)
                addEdges(edges, static_cast<const arc*>(object)->createPolygon());
        }
        dxfReporter reporter(*view, objects->layer());
        geom_Boolean::MergeEdges(edges, reporter);
        db::info("Post merge shape count = %d\n", reporter.count);
    }
}
