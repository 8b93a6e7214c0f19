// Moving an edge sweeps a strip, and a corner that opens sweeps a wedge. A moved outline that goes back
// through each corner that closes winds exactly as the old outline and all strips and wedges together, so
// merging the moved outlines gives the sized area, however its parts run into each other or vanish.
#include "libgeom/geom_Boolean.h"

#include "libcpp/cpp_exception.h"
#include "libgeom/contours.h"

#include <cmath>
#include <utility>

namespace {

using cdb::Point;

/// The direction and length of an edge.
struct Direction {
    Direction(Point from, Point to)
        : length(std::hypot(double(to.x) - from.x, double(to.y) - from.y)),
          x((double(to.x) - from.x) / length), y((double(to.y) - from.y) / length)
    {}

    double length, x, y;
};

void addMovedCorner(geom_EdgeLayer& moved, Point before, Point at, Point after, double amount)
{
    const auto add = [&](const Direction& edge, double ahead) {
        const double x = at.x + std::round(edge.x * ahead + edge.y * amount);
        const double y = at.y + std::round(edge.y * ahead - edge.x * amount);
        if (amount > 0 && !(dbFits(x) && dbFits(y)))
            cppThrow("Sizing leaves the range of coordinates\n");
        moved.AddPoint(dbRound(x), dbRound(y));
    };
    const Direction in(before, at);
    const Direction out(at, after);
    const bool opens = (cdb::crossProduct(before, at, after) > 0) == (amount > 0);
    if (opens && cdb::dotProduct(before, at, after) < 0) {
        add(in, std::abs(amount));
        add(out, -std::abs(amount));
        return;
    }
    // How far beyond the corner the moved edges meet.
    const double mitre = amount * (in.x * out.y - in.y * out.x) / (1 + in.x * out.x + in.y * out.y);
    if (opens || 2 * std::abs(mitre) < std::min(in.length, out.length)) {
        add(in, mitre);
        return;
    }
    add(in, 0);
    moved.AddPoint(at.x, at.y);
    add(out, 0);
}

} // namespace

void geom_Boolean::Sizing(const geom_EdgeLayer& polygons, int amount, geom_PartitionReporter& reporter)
{
    geom_PolygonReporter merged;
    Merge(polygons, merged);

    geom_EdgeLayer moved;
    moved.isOriented = true;
    for (size_t i = 0; i < merged.getBaseLayer().size(); ++i) {
        const cdb::PointSpan outline = merged.getBaseLayer()[i];
        moved.StartPoly();
        Point before = outline.back();
        geom::forEachEdge(outline, [&](Point at, Point after) {
            addMovedCorner(moved, std::exchange(before, at), at, after, amount);
        });
    }
    Merge(moved, reporter);
}
