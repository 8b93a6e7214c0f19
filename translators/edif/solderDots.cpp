#include "translators/edif/solderDots.h"

namespace io::edif {
namespace {

constexpr int solderDotRadius = 4;
constexpr int searchMargin = 1;
constexpr int linesAtJunction = 3;

struct WireEnd {
    cdb::Point point;
    const cdb::line* wire;
};

/// The points at which wires end, in order, each once and with the first wire that ends there.
std::vector<WireEnd> wireEnds(const cdb::cellView& schematic)
{
    std::vector<WireEnd> ends;
    ends.reserve(2 * schematic.getNumShapes());
    for (const cdb::shape* shape : schematic.shapes(cdb::Layer::Wires)) {
        const auto* wire =
            shape->kind() == cdb::ObjKind::Line ? static_cast<const cdb::line*>(shape) : nullptr;
        if (wire && !wire->points().empty()) {
            ends.push_back({wire->points().front(), wire});
            ends.push_back({wire->points().back(), wire});
        }
    }
    std::ranges::stable_sort(ends, {}, &WireEnd::point);
    const auto isSamePoint = [](const WireEnd& a, const WireEnd& b) { return a.point == b.point; };
    ends.erase(std::unique(ends.begin(), ends.end(), isSamePoint), ends.end());
    return ends;
}

bool needsDot(const cdb::cellView& schematic, const WireEnd& end)
{
    int lines = 0;
    bool isOnOtherWire = false;
    for (const cdb::dbObj* near :
         schematic.dbGetOverlaps(cdb::Rect(end.point, end.point).bias(searchMargin), cdb::Layer::Wires)) {
        if (near->kind() == cdb::ObjKind::Ellipse)
            return false;
        if (near->kind() == cdb::ObjKind::Line) {
            ++lines;
            isOnOtherWire |= near != end.wire && static_cast<const cdb::line*>(near)->contains(end.point);
        }
    }
    return isOnOtherWire && lines >= linesAtJunction;
}

/// Whether one of `dots`, which are in order, would be found by a search around `point`.
bool isCovered(cdb::Point point, const std::vector<WireEnd>& dots)
{
    constexpr int reach = solderDotRadius + searchMargin;
    for (int dx = -reach; dx <= 0; ++dx) {
        const auto dot = std::ranges::lower_bound(dots, point.shifted(dx, -reach), {}, &WireEnd::point);
        if (dot != dots.end() && dot->point <= point.shifted(dx, reach))
            return true;
    }
    return false;
}

} // namespace

void addSolderDots(cdb::cellView& schematic)
{
    // They are made after the last search, which spares the layer's tree from taking them in one by one.
    std::vector<WireEnd> dots;
    for (const WireEnd& end : wireEnds(schematic)) {
        if (needsDot(schematic, end) && !isCovered(end.point, dots))
            dots.push_back(end);
    }
    for (const WireEnd& dot : dots)
        schematic.dbCreateCircle(dot.point, solderDotRadius, cdb::Layer::Wires)->setNet(dot.wire->getNet());
}

} // namespace io::edif
