/*
 * Supplies what a stream writer needs before it emits records: which layers pass, which cells
 * stand for vias, and which points approximate ellipses and arcs. Curves go through curvePoint and
 * onGrid, so both kinds round alike. ViaCells has state: it remembers the view for each via and
 * may add temporary views to the library, so it has to outlive the writing of those views.
 */
#include "translators/common/streamOutput.h"

#include "libcpp/cpp_exception.h"

#include <cmath>

namespace io {
namespace {

/// The points are truncated, so more digits would move some of them against files that were written before.
constexpr double curvePi = 3.1415926535;

int onGrid(double coordinate, int snapGrid)
{
    // Truncation comes before snapping and can change the result: on a grid of 5, 12.5 becomes 12
    // and then 10, whereas snapping it directly would give 15.
    const double whole = std::trunc(coordinate);
    return dbRound(snapGrid == 0 ? whole : std::round(whole / snapGrid) * snapGrid);
}

// Takes half the angle of the point, by the identities cos 2h = 1 - 2 sin² h and sin 2h = 2 sin h
// cos h. Callers therefore pass half of what they mean; 0 gives the rightmost point.
cdb::Point curvePoint(const cdb::ellipse& shape, double halfAngle, int snapGrid)
{
    const double sine = std::sin(halfAngle);
    const double rx = shape.xRadius();
    const double ry = shape.yRadius();
    return {onGrid(shape.origin().x + rx - 2 * rx * sine * sine, snapGrid),
            onGrid(shape.origin().y + 2 * ry * sine * std::cos(halfAngle), snapGrid)};
}

} // namespace

bool LayerFilter::passes(const cdb::techFile& tech, int layer) const
{
    return outputLayer == allLayers || outputLayer == layer ||
           (outputLayer == visibleLayers && tech.layerTable(layer).visible) ||
           (layer == cdb::Layer::Instances && keepsInstances);
}

NameList unquotedNames(const char* list)
{
    std::string names = list ? list : "";
    std::erase(names, '"');
    return NameList(names.c_str());
}

void reportNoCellToWrite(const cdb::library& lib, const NameList& views, const NameList& cells, bool allCells)
{
    const std::string viewList = views.joined();
    if (allCells)
        db::error("Library %s has no cell with a view in viewlist '%s'; nothing is written, and the file is "
                  "left as it was\n",
                  lib.libName(), viewList.c_str());
    else if (cells.empty())
        db::error("The cell list names no cell; nothing is written, and the file is left as it was\n");
    else
        db::error("No cell of the list '%s' has a view in viewlist '%s'; nothing is written, and the file is "
                  "left as it was\n",
                  cells.joined().c_str(), viewList.c_str());
}

ViaCells::~ViaCells()
{
    // Only views made here are deleted; those found in the library stay. References from cellOf
    // and used() to the generated ones end with this object.
    for (const cdb::cellView* view : m_generated)
        view->lib()->dbDeleteCellView(view->cellName(), view->viewName());
}

cdb::cellView& ViaCells::cellOf(const cdb::via& definition, cdb::library& lib)
{
    // The key is the address of the via, so the definitions must stay where they are while this
    // object is in use.
    if (const auto known = m_byVia.find(&definition); known != m_byVia.end())
        return *known->second;

    // A view that exists already is used as it is, without comparing its shapes with the boxes of
    // the via.
    cdb::cellView* view = lib.dbFindCellViewByName(definition.name(), "layout");
    if (!view) {
        view = lib.dbOpenCellView(definition.name(), "layout", 'w');
        cppCheckPointer(view, "via cell");
        m_generated.push_back(view);
        for (const cdb::viaLayer& part : definition.layers()) {
            if (!view->dbCreateRect(part.box, part.layer))
                db::errorNoPrompt("Via %s has a box without a layer, skipped.\n", definition.name());
        }
        view->update();
        view->setEdited(false);
    }
    m_byVia.emplace(&definition, view);
    m_used.push_back(view);
    return *view;
}

std::vector<cdb::Point> ellipsePoints(const cdb::ellipse& shape, int snapGrid)
{
    std::vector<cdb::Point> points(shape.numPoints());
    // Four points get half angles of 0, 45, 90 and 135 degrees, that is 0, 90, 180 and 270 around
    // the ellipse. The first point is not repeated at the end.
    for (unsigned i = 0; i < shape.numPoints(); ++i)
        points[i] = curvePoint(shape, i * curvePi / shape.numPoints(), i == 0 ? 0 : snapGrid);
    return points;
}

std::vector<cdb::Point> arcPoints(const cdb::arc& shape, int snapGrid)
{
    std::vector<cdb::Point> points(shape.numPoints());
    for (unsigned i = 0; i < shape.numPoints(); ++i) {
        // Dividing by one less than the count puts a point on both ends: a start of 0 and a span
        // of 90 with four points give 0, 30, 60 and 90 degrees. The count must be at least two.
        const double degrees = shape.startAngle() + shape.spanAngle() * i / (shape.numPoints() - 1);
        // Divided by 360 and not 180, because curvePoint wants half the angle in radians.
        points[i] = curvePoint(shape, degrees * curvePi / 360, snapGrid);
    }
    return points;
}

} // namespace io
