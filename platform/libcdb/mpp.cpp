#include "libcdb/mpp.h"

#include <cmath>

namespace cdb {
namespace {

Stroke strokeOf(const mppLayer& part)
{
    return {part.width, PathStyle::Explicit, part.begin, part.end};
}

/// Adds as many of the part's rectangles as fit between two distances along the line from `from` to `to`.
void addRow(std::vector<mpp::Part>& parts, const mppLayer& part, Point from, Point to, double lead,
            double trail, int grid)
{
    const double dx = double(to.x) - from.x;
    const double dy = double(to.y) - from.y;
    const double length = std::hypot(dx, dy);
    const auto pointAt = [&](double distance) {
        return Point(from.x + dx * distance / length, from.y + dy * distance / length);
    };

    const double gap = std::max(part.space, 0);
    const double pitch = part.length + gap;
    const double room = length + lead + trail;
    const int count = dbRound(std::floor((room + gap) / pitch));
    // The row stands in the middle of its room.
    const double first = -lead + std::floor((room + gap - count * pitch) / 2);
    for (int i = 0; i < count; ++i) {
        double start = first + i * pitch;
        if (grid > 0)
            start = std::floor(start / grid) * grid;
        const Point ends[] = {pointAt(start), pointAt(start + part.length)};
        parts.push_back({Stroke{part.width}.outline(ends), part.layer});
    }
}

} // namespace

std::vector<mpp::Part> mpp::createPolygons(int grid) const
{
    std::vector<Point> centre(points().begin(), points().end());
    compressPoints(centre, false);

    std::vector<Part> parts;
    for (const mppLayer& part : m_rule->layers) {
        if (part.width <= 0)
            continue;
        if (part.length <= 0) {
            parts.push_back({strokeOf(part).outline(centre), part.layer});
            continue;
        }
        // Rows keep clear of a corner, so that the two that meet there keep their spacing.
        const double cornerReach = -(part.width / 2.0 + std::max(part.space, 0));
        for (size_t i = 1; i < centre.size(); ++i) {
            addRow(parts, part, centre[i - 1], centre[i], i == 1 ? part.begin : cornerReach,
                   i + 1 == centre.size() ? part.end : cornerReach, grid);
        }
    }
    return parts;
}

Rect mpp::bBox() const
{
    Rect box = Rect::around(points());
    for (const mppLayer& part : m_rule->layers)
        box.unionWith(strokeOf(part).bBox(points()));
    return box;
}

} // namespace cdb
