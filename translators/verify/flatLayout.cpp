/*
 * Turns a cell view, and on request the cells below it, into flat outlines layer by layer. The
 * constructor walks the hierarchy and lists each cell after the masters it places, which lets
 * later passes add up sizes from the bottom in one loop. For one layer, OutlineCollector gathers
 * the outlines of each cell once, in the cell's own coordinates, and forEachPlacement then gives
 * the placements through which they are copied. Placements of missing masters come from the same
 * enumeration. Points out of range and results too large to hold end in an exception.
 */
#include "translators/verify/flatLayout.h"

#include "libcdb/hierarchy.h"
#include "libcdb/library.h"
#include "libcpp/cpp_exception.h"

namespace io {
namespace {

using cdb::Point;
using Client = FlatLayout::Client;

/// The most vertices and placements that one layer is flattened into. A few nested arrays can ask for more
/// than any machine holds.
constexpr double mostItems = 5e8;

[[noreturn]] void throwOutOfRange(const cdb::cellView& view)
{
    cppThrow(cppFormat("The contents of cell %s leave the range of coordinates\n", view.cellName()));
}

Point placed(Point point, const cdb::transform& placement, const cdb::cellView& view)
{
    if (!placement.keepsInRange(point))
        throwOutOfRange(view);
    return placement.transformPoint(point);
}

int64_t elementsOf(const cdb::inst& instance)
{
    // Widened before the multiplication: 100000 rows by 100000 columns are 10^10 elements, more
    // than an int holds.
    return int64_t(instance.grid().rows) * instance.grid().columns;
}

cdb::transform placementOf(const cdb::inst& instance, int64_t element)
{
    const int columns = instance.grid().columns;
    // Elements count along the rows: with 4 columns, element 6 is row 1, column 2.
    return instance.getTransform(int(element / columns), int(element % columns));
}

std::set<int> layersOf(const cdb::cellView& view)
{
    std::set<int> layers;
    for (const cdb::lpp* objects : view.getLppList()) {
        if (objects->size() > 0)
            layers.insert(objects->layer());
    }
    for (const cdb::viaInst* via : view.viaInsts()) {
        for (const cdb::viaLayer& part : via->getVia()->layers())
            layers.insert(part.layer);
    }
    for (const cdb::mpp* path : view.mpps()) {
        for (const cdb::mppLayer& part : path->rule().layers)
            layers.insert(part.layer);
    }
    return layers;
}

/// Gathers the outlines that a cell view itself has on one layer.
class OutlineCollector {
public:
    OutlineCollector(const cdb::cellView& view, Client client, geom_EdgeLayer& outlines)
        : m_view(view), m_client(client), m_outlines(outlines)
    {}

    void addLayer(int layer)
    {
        for (const cdb::shape* shape : m_view.shapes(layer))
            addShape(*shape);
        for (const cdb::viaInst* via : m_view.viaInsts()) {
            for (const cdb::viaLayer& part : via->getVia()->layers()) {
                if (part.layer == layer && !part.box.isNull())
                    addBox({placed(part.box.lowerLeft(), via->getTransform(), m_view),
                            placed(part.box.upperRight(), via->getTransform(), m_view)});
            }
        }
        for (const cdb::mpp* path : m_view.mpps()) {
            for (const cdb::mpp::Part& part : path->createPolygons(m_view.lib()->tech()->mfgGridDbu())) {
                if (part.layer == layer)
                    m_outlines.AddPolygon(compressed(inRange(part.outline)));
            }
        }
    }

private:
    bool warns() const { return m_client != Client::Boolean; }

    void addShape(const cdb::shape& shape)
    {
        switch (shape.kind()) {
        case cdb::ObjKind::Rectangle:
            return addRectangle(static_cast<const cdb::rectangle&>(shape).bBox());
        case cdb::ObjKind::Polygon:
            return addPolygon(static_cast<const cdb::polygon&>(shape).points());
        case cdb::ObjKind::Path:
        case cdb::ObjKind::HSeg:
        case cdb::ObjKind::VSeg:
            return addPath(static_cast<const cdb::path&>(shape));
        case cdb::ObjKind::Ellipse:
            return addEllipse(static_cast<const cdb::ellipse&>(shape));
        case cdb::ObjKind::Label:
            return;
        default:
            if (m_client == Client::TiledCompare)
                db::warn("Ignoring shape type %s\n", shape.typeName());
        }
    }

    void addBox(const cdb::Rect& box)
    {
        // No test for area is made here. A rectangle has passed one in addRectangle, a via's box
        // has only been found not to be null.
        const Point corners[] = {
            box.lowerLeft(), {box.right, box.bottom}, box.upperRight(), {box.left, box.top}};
        m_outlines.AddPolygon(corners);
    }

    void addRectangle(const cdb::Rect& box)
    {
        if (box.width() > 0 && box.height() > 0)
            addBox(box);
        else
            skipEmpty(box);
    }

    void addPolygon(cdb::PointSpan points)
    {
        if (points.empty())
            skipEmpty({});
        else
            addOutline(points, 3, "polygon", points.front());
    }

    void addPath(const cdb::path& path)
    {
        // A path without width is dropped silently for every client. One with a single point is
        // dropped as quietly for Boolean, while the compares go on to addOutline, which warns if
        // too few vertices are left.
        if (path.points().empty())
            skipEmpty({});
        else if (path.width() != 0 && (path.points().size() >= 2 || m_client != Client::Boolean))
            addOutline(inRange(path.createPolygon()), 2, "path", path.points().front());
    }

    void addEllipse(const cdb::ellipse& ellipse)
    {
        if (ellipse.xRadius() != 0 && ellipse.yRadius() != 0)
            m_outlines.AddPolygon(compressed(inRange(ellipse.createPolygon())));
        else if (warns())
            db::warnNoPrompt("Skipping ellipse with zero radius at (%d %d)\n", ellipse.origin().x,
                             ellipse.origin().y);
    }

    void addOutline(cdb::PointSpan points, size_t fewest, const char* kind, Point where)
    {
        // The count is taken after compressPoints, so a polygon of 4 points that come down to 2 is
        // skipped, as 2 is below the 3 it needs. The message takes its position from the original
        // points, since none may be left here.
        const cdb::PointSpan outline = compressed(points);
        if (outline.size() >= fewest)
            m_outlines.AddPolygon(outline);
        else if (warns())
            db::warnNoPrompt("Skipping %s with %zu %s at (%d %d)\n", kind, outline.size(),
                             outline.size() == 1 ? "vertex" : "vertices", where.x, where.y);
    }

    void skipEmpty(const cdb::Rect& box) const
    {
        if (m_client == Client::TiledCompare)
            db::warnNoPrompt("Skipping tile shape with zero area at (%d %d)!\n", box.left, box.bottom);
        else if (warns())
            db::warnNoPrompt("Skipping shape with zero area at (%d %d)!\n", box.left, box.bottom);
    }

    /// An outline that the database works out stops at the end of the range, which would hide what lies
    /// beyond.
    cdb::PointSpan inRange(cdb::PointSpan outline) const
    {
        for (const Point point : outline) {
            // A point at the very limit counts as cut off. A path edge that should lie 100 beyond
            // x = 2147483600 would stop at 2147483647, and that throws.
            if (std::min(point.x, point.y) == INT_MIN || std::max(point.x, point.y) == INT_MAX)
                throwOutOfRange(m_view);
        }
        return outline;
    }

    cdb::PointSpan compressed(cdb::PointSpan points)
    {
        // The result is a view of this buffer and holds until the next call, so it must be used up
        // first.
        m_points.assign(points.begin(), points.end());
        cdb::compressPoints(m_points, true);
        return m_points;
    }

    const cdb::cellView& m_view;
    Client m_client;
    geom_EdgeLayer& m_outlines;
    std::vector<Point> m_points;
};

} // namespace

FlatLayout::FlatLayout(cdb::cellView& top, Client client, bool hierarchical, double scale)
    : m_client(client), m_scale(scale)
{
    if (!hierarchical) {
        // One cell without children or missing masters, so the other methods need no separate case
        // for a layout that is not hierarchical.
        m_cells.push_back({&top, layersOf(top), {}, {}});
        return;
    }
    std::unordered_map<const cdb::cellView*, size_t> positions;
    cdb::hierarchyWalk walk;
    walk.onCycle = [](cdb::inst& instance) {
        cppThrow(cppFormat("Cyclic hierarchy: cell %s contains itself through cell %s\n", instance.cellName(),
                           instance.owner()->cellName()));
    };
    walk.onLeave = [&](cdb::cellView& view) {
        // Relies on a cell being left after those below it: for A over B over C the positions are
        // C 0, B 1, A 2. In another order positions.at would throw. Children are kept as
        // positions, because pointers into m_cells would not survive its growth.
        positions[&view] = m_cells.size();
        Cell& cell = m_cells.emplace_back(Cell{&view, layersOf(view), {}, {}});
        for (const cdb::inst* instance : view.insts()) {
            if (const cdb::cellView* master = instance->getMaster())
                cell.children.push_back({instance, positions.at(master)});
            else
                cell.unbound.push_back(instance);
        }
    };
    walk.from(top);
}

std::set<int> FlatLayout::usedLayers() const
{
    std::set<int> layers;
    for (const Cell& cell : m_cells)
        layers.insert(cell.layers.lower_bound(0), cell.layers.lower_bound(cdb::Layer::FirstSystem));
    return layers;
}

geom_EdgeLayer FlatLayout::outlines(int layer) const
{
    if (layer < 0 || layer > cdb::Layer::FirstSystem)
        return {};
    std::vector<geom_EdgeLayer> own(m_cells.size());
    std::vector<double> sizes(m_cells.size());
    for (size_t cell = 0; cell < m_cells.size(); ++cell) {
        if (m_cells[cell].layers.contains(layer))
            OutlineCollector(*m_cells[cell].view, m_client, own[cell]).addLayer(layer);
        sizes[cell] = double(own[cell].numPoints());
    }

    geom_EdgeLayer all;
    // Without scaling the top cell's outlines need no copy. The swap leaves own.back() empty, so
    // the visit to the top cell adds nothing a second time; its size has already been taken and
    // still counts towards the limit.
    if (m_scale == 1.0)
        std::swap(all, own.back());
    forEachPlacement(sizes, [&](size_t cell, const cdb::transform& placement) {
        for (size_t i = 0; i < own[cell].size(); ++i) {
            all.StartPoly();
            for (const Point point : own[cell][i]) {
                const Point vertex = placed(point, placement, *m_cells[cell].view);
                all.AddPoint(vertex.x, vertex.y);
            }
        }
    });
    return all;
}

std::vector<FlatLayout::Unbound> FlatLayout::unboundPlacements() const
{
    // The limit is counted in vertices, so a record counts as the vertices that fit in its space:
    // 56 bytes against 8 for a point would make 7.
    constexpr size_t verticesPerRecord = sizeof(Unbound) / sizeof(Point);
    std::vector<double> sizes(m_cells.size());
    for (size_t cell = 0; cell < m_cells.size(); ++cell) {
        for (const cdb::inst* instance : m_cells[cell].unbound)
            sizes[cell] += double(elementsOf(*instance)) * verticesPerRecord;
    }
    std::vector<Unbound> found;
    forEachPlacement(sizes, [&](size_t cell, const cdb::transform& placement) {
        for (const cdb::inst* instance : m_cells[cell].unbound) {
            for (int64_t element = 0; element < elementsOf(*instance); ++element) {
                const cdb::transform whole = placement * placementOf(*instance, element);
                // The scale is taken out again, so an instance of magnification 1 in a view scaled
                // by 2 gives 2 / 2 = 1 and can match one in an unscaled view. The origin stays
                // scaled.
                found.push_back({instance->cellName(), placed({}, whole, *m_cells[cell].view), whole.orient(),
                                 whole.magnification() / m_scale});
            }
        }
    });
    std::ranges::sort(found);
    return found;
}

// Works in two passes: the first adds up sizes from the masters upwards and drops children with
// nothing in them, the second goes down depth first, with a cell before its children.
void FlatLayout::forEachPlacement(const std::vector<double>& sizes,
                                  const std::function<void(size_t, const cdb::transform&)>& visit) const
{
    std::vector<double> totals = sizes;
    std::vector<std::vector<Child>> children(m_cells.size());
    for (size_t cell = 0; cell < m_cells.size(); ++cell) {
        for (const Child& child : m_cells[cell].children) {
            if (totals[child.cell] == 0)
                continue;
            // The 1 stands for the placement itself: a 100 by 100 array of a cell with 4 vertices
            // adds 10000 * 5 = 50000. The totals are doubles because nested arrays can multiply
            // beyond the range of int64_t.
            totals[cell] += double(elementsOf(*child.instance)) * (totals[child.cell] + 1);
            children[cell].push_back(child);
        }
    }
    // Tested before the first visit, so no outline has been copied through a placement when this
    // throws.
    if (totals.back() > mostItems)
        cppThrow(cppFormat("Cell %s is too large to flatten\n", m_cells.back().view->cellName()));

    struct Level {
        size_t cell;
        cdb::transform placement;
        size_t child = 0;
        int64_t element = 0;
    };
    std::vector<Level> stack;
    const auto enter = [&](size_t cell, const cdb::transform& placement) {
        visit(cell, placement);
        stack.push_back({cell, placement});
    };
    // The scale enters with the top placement and reaches all others through the products.
    enter(m_cells.size() - 1, {R0, {}, m_scale});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.child == children[level.cell].size()) {
            stack.pop_back();
        } else if (const Child& child = children[level.cell][level.child];
                   level.element < elementsOf(*child.instance)) {
            // The element is counted up while the arguments are worked out, before enter pushes
            // onto the stack. The push can move the entries, so `level` must not be used after
            // this call.
            enter(child.cell, level.placement * placementOf(*child.instance, level.element++));
        } else {
            ++level.child;
            level.element = 0;
        }
    }
}

} // namespace io
