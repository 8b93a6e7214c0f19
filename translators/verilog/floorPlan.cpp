/*
 * Gives a flat design its first outline: a boundary sized from the area of the instances, square
 * pin shapes along its four edges, and the instances parked beside it. The boundary is drawn
 * before the pins, since they are laid out along what getBoundary() returns. positionCells divides
 * by both ratios, so check() has to have returned true before it is called.
 */
#include "translators/verilog/floorPlan.h"

#include "translators/common/parking.h"

#include <cmath>

namespace io {
namespace {

bool anyLibraryHasSite()
{
    for (const cdb::library* lib : *db::m_libs) {
        for (const cdb::cell* cell : lib->cells()) {
            const cdb::cellView* site = cell->dbFindCellViewByView("site");
            if (site && site->dbGetBoolProp("site"))
                return true;
        }
    }
    return false;
}

double areaOfInstances(const cdb::cellView& flat)
{
    double area = 0;
    for (const cdb::inst* instance : flat.insts()) {
        const cdb::Rect outline = instance->getBoundary();
        // Both sides become double before they are multiplied, so that a large outline can't
        // overflow an int.
        area += double(outline.width()) * double(outline.height());
    }
    return area;
}

/// A square from `corner` up and to the right, pushed back, and if need be cut, to stay within `boundary`.
cdb::Rect squareWithin(const cdb::Rect& boundary, cdb::Point corner, int side)
{
    // On the right edge of a boundary from 0 to 100, a corner at x = 100 with side 10 gives high.x
    // = 100 and low.x = 90, so the square lies inside the edge.
    const cdb::Point high(std::min(corner.shifted(side, 0).x, boundary.right),
                          std::min(corner.shifted(0, side).y, boundary.top));
    const cdb::Point low = high.shifted(-side, -side);
    return {{std::max(low.x, boundary.left), std::max(low.y, boundary.bottom)}, high};
}

/// Spreads `pins` evenly along an edge of the boundary, which runs up or to the right.
void createPinsAlong(cdb::cellView& flat, std::span<cdb::pin* const> pins, const cdb::Rect& edge, int layer)
{
    const cdb::Rect boundary = flat.getBoundary();
    const int side = std::max(flat.lib()->tech()->getLayerWidth(layer), 0) / 2 * 2;
    // One gap more than there are pins keeps them off both ends: 3 pins on an edge 100 long stand
    // at 25, 50 and 75. The division drops the remainder, which widens the last gap.
    const int64_t gaps = std::ssize(pins) + 1;
    cdb::Point corner = edge.lowerLeft();
    for (cdb::pin* pin : pins) {
        corner = corner.shifted(edge.width() / gaps, edge.height() / gaps);
        cdb::rectangle* square = flat.dbCreateRect(squareWithin(boundary, corner, side), layer);
        if (!square)
            db::error("Pin %s can't be drawn on layer %d!\n", pin->name(), layer);
        flat.dbCreatePort(pin, square);
    }
}

void createPins(cdb::cellView& flat, const FloorPlan& plan)
{
    const std::vector<cdb::pin*> all = flat.pins().snapshot();
    const std::span pins(all);
    // The higher the aspect, the fewer pins go to bottom and top. With 12 pins and aspect 2, 3 are
    // horizontal: 1 at the bottom and 2 at the top, with 4 on the right and 5 on the left. The
    // minimum matters below aspect 0.5, where the quotient would exceed the number of pins.
    const auto horizontal = size_t(std::min(double(pins.size()) / plan.aspect * 0.5, double(pins.size())));
    const size_t atBottom = horizontal / 2;
    const size_t atRight = (pins.size() - horizontal) / 2;

    const auto [left, bottom, right, top] = flat.getBoundary();
    createPinsAlong(flat, pins.first(atBottom), {left, bottom, right, bottom}, plan.topBottomPinLayer);
    createPinsAlong(flat, pins.subspan(atBottom, atRight), {right, bottom, right, top},
                    plan.leftRightPinLayer);
    createPinsAlong(flat, pins.subspan(atBottom + atRight, horizontal - atBottom), {left, top, right, top},
                    plan.topBottomPinLayer);
    createPinsAlong(flat, pins.subspan(horizontal + atRight), {left, bottom, left, top},
                    plan.leftRightPinLayer);
}

} // namespace

bool FloorPlan::check() const
{
    // NaN fails these comparisons, so it is refused too.
    if (aspect > 0 && utilisation > 0)
        return true;
    db::error("Aspect %g and utilisation %g must be above 0, flattening will not be performed.\n", aspect,
              utilisation);
    return false;
}

void FloorPlan::positionCells(cdb::cellView& flat) const
{
    if (!anyLibraryHasSite())
        db::warn("A valid site cannot be found!\n");
    if (flat.getNumInsts() == 0) {
        db::error("No instances found in the design!\n");
        return;
    }
    // Instances of area 800 at utilisation 0.5 need 1600; with aspect 4 that makes a width of 20
    // and a height of 80.
    const double area = areaOfInstances(flat) / utilisation;
    const double width = std::sqrt(area / aspect);
    const double height = std::sqrt(area * aspect);
    if (!dbFits(width) || !dbFits(height)) {
        db::error("The boundary of cell %s is too large for the coordinates!\n", flat.cellName());
        return;
    }
    flat.dbCreateRect({0, 0, dbTruncate(width), dbTruncate(height)}, cdb::Layer::Boundaries);
    createPins(flat, *this);
    parkUnplaced(flat);
    flat.update();
}

} // namespace io
