#include "translators/gds/gdsPieces.h"

namespace io::gds {
namespace {

using cdb::Point;

constexpr int none = -1;

/// A triangle cut off the outline: its corners counter-clockwise, and for each side the triangle cut off
/// before it whose cut that side is. Side k runs from corner k to corner k + 1; the third side is the
/// triangle's own cut, except in the last triangle.
struct Triangle {
    size_t corners[3];
    int below[3] = {none, none, none};
};

bool liesIn(Point a, Point b, Point c, Point p)
{
    return cdb::crossProduct(a, b, p) >= 0 && cdb::crossProduct(b, c, p) >= 0 &&
           cdb::crossProduct(c, a, p) >= 0;
}

/// Cuts the outline into triangles, one corner at a time: a corner that turns left and whose triangle holds
/// no other vertex. None when no corner is left that can be cut.
std::optional<std::vector<Triangle>> triangles(cdb::PointSpan ring)
{
    const size_t count = ring.size();
    std::vector<size_t> next(count), previous(count);
    for (size_t i = 0; i < count; ++i) {
        next[i] = (i + 1) % count;
        previous[i] = (i + count - 1) % count;
    }
    // The triangle whose cut is the side from a vertex to the next, if any.
    std::vector<int> cutAfter(count, none);
    const auto turn = [&](size_t at) {
        return cdb::crossProduct(ring[previous[at]], ring[at], ring[next[at]]);
    };
    // Only a vertex that does not turn left can lie within a triangle that the outline holds; and once it
    // turns left, it always does.
    std::vector<size_t> blockers;
    for (size_t i = 0; i < count; ++i) {
        if (turn(i) <= 0)
            blockers.push_back(i);
    }
    std::vector<bool> isGone(count);
    const auto isEar = [&](size_t at) {
        if (turn(at) <= 0)
            return false;
        const size_t before = previous[at], after = next[at];
        std::erase_if(blockers, [&](size_t vertex) { return isGone[vertex] || turn(vertex) > 0; });
        return std::ranges::none_of(blockers, [&](size_t vertex) {
            return vertex != before && vertex != after &&
                   liesIn(ring[before], ring[at], ring[after], ring[vertex]);
        });
    };

    std::vector<Triangle> cut;
    cut.reserve(count - 2);
    size_t at = 0;
    for (size_t left = count, tried = 0; left > 3;) {
        if (!isEar(at)) {
            at = next[at];
            if (++tried > left)
                return std::nullopt;
            continue;
        }
        const size_t before = previous[at], after = next[at];
        cut.push_back({{before, at, after}, {cutAfter[before], cutAfter[at], none}});
        isGone[at] = true;
        next[before] = after;
        previous[after] = before;
        cutAfter[before] = int(cut.size() - 1);
        at = before;
        --left;
        tried = 0;
    }
    const size_t before = previous[at], after = next[at];
    cut.push_back({{before, at, after}, {cutAfter[before], cutAfter[at], cutAfter[after]}});
    return cut;
}

} // namespace

std::optional<std::vector<std::vector<Point>>> piecesOf(cdb::PointSpan ring, size_t limit)
{
    if (ring.size() < 3 || limit < 3)
        return std::nullopt;
    const auto cut = triangles(ring);
    if (!cut)
        return std::nullopt;

    // Each triangle joins the groups below it that are still open, and closes the largest of them as a piece
    // while the group would have more triangles than a piece can hold. A piece of n triangles has n + 2
    // vertices.
    const size_t most = limit - 2;
    std::vector<size_t> size(cut->size());
    std::vector<bool> isPiece(cut->size());
    for (size_t t = 0; t < cut->size(); ++t) {
        size[t] = 1;
        for (const int below : (*cut)[t].below)
            size[t] += below == none ? 0 : size[below];
        while (size[t] > most) {
            int largest = none;
            for (const int below : (*cut)[t].below) {
                if (below != none && !isPiece[below] && (largest == none || size[below] > size[largest]))
                    largest = below;
            }
            isPiece[largest] = true;
            size[t] -= size[largest];
        }
    }
    isPiece.back() = true;

    // A piece's outline runs round its triangles: along each side, or round the triangles of its group that
    // lie beyond the side.
    std::vector<std::vector<Point>> pieces;
    std::vector<std::pair<size_t, int>> sides;
    for (size_t top = 0; top < cut->size(); ++top) {
        if (!isPiece[top])
            continue;
        std::vector<Point>& outline = pieces.emplace_back();
        sides = {{top, 2}, {top, 1}, {top, 0}};
        while (!sides.empty()) {
            const auto [t, side] = sides.back();
            sides.pop_back();
            const int below = (*cut)[t].below[side];
            if (below != none && !isPiece[below]) {
                sides.emplace_back(below, 1);
                sides.emplace_back(below, 0);
            } else {
                outline.push_back(ring[(*cut)[t].corners[side]]);
            }
        }
    }
    return pieces;
}

} // namespace io::gds
