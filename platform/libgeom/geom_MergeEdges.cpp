/*
 * Builds closed outlines from loose edges and decides which are holes. closedLoops walks the edges
 * as an undirected graph and cuts off a loop whenever the walk returns to a point on its trail;
 * MergeEdges then counts, for each loop, how many others surround it.
 */
#include "libgeom/geom_Boolean.h"

#include <map>
#include <set>

using cdb::Point;

namespace {

using Loop = std::vector<Point>;

/// Follows edges from end to end, uses each once, and gives the loops that they close.
std::vector<Loop> closedLoops(const geom_SegLayer& layer)
{
    // Each edge is entered at both of its ends, and the sets drop duplicates.
    std::map<Point, std::set<Point>> neighbours;
    for (const auto& [from, to] : layer.edges()) {
        neighbours[from].insert(to);
        neighbours[to].insert(from);
    }

    std::vector<Loop> loops;
    for (const auto& start : neighbours) {
        std::vector<Point> trail = {start.first};
        std::set<Point> onTrail = {start.first};
        const auto stepBack = [&] {
            onTrail.erase(trail.back());
            trail.pop_back();
        };
        while (!trail.empty()) {
            std::set<Point>& ways = neighbours.at(trail.back());
            // No unused edge leads on from here, so the point closes nothing more and is dropped.
            if (ways.empty()) {
                stepBack();
                continue;
            }
            const Point next = ways.extract(ways.begin()).value();
            // Removing the edge at its other end too keeps the walk from going straight back along
            // it.
            neighbours.at(next).erase(trail.back());
            if (onTrail.insert(next).second) {
                trail.push_back(next);
                continue;
            }
            // With the trail A B C D and next B, the loop is B D C. The trail shrinks to A B and
            // goes on from there.
            Loop loop = {next};
            for (; trail.back() != next; stepBack())
                loop.push_back(trail.back());
            cdb::compressPoints(loop, true);
            if (loop.size() >= 3)
                loops.push_back(std::move(loop));
        }
    }
    return loops;
}

/// Whether `point` lies inside `loop`, by the number of edges that pass on its right.
bool encloses(const Loop& loop, Point point)
{
    bool inside = false;
    Point from = loop.back();
    for (const Point to : loop) {
        // Only one end of an edge may lie above the point, so a vertex at exactly its height is
        // not counted twice and level edges do not count.
        if ((from.y > point.y) != (to.y > point.y) &&
            (cdb::crossProduct(from, to, point) > 0) == (to.y > from.y))
            inside = !inside;
        from = to;
    }
    return inside;
}

} // namespace

void geom_Boolean::MergeEdges(const geom_SegLayer& edges, geom_PartitionReporter& reporter)
{
    const std::vector<Loop> loops = closedLoops(edges);
    std::vector<cdb::Rect> boxes(loops.size());
    std::ranges::transform(loops, boxes.begin(), [](const Loop& loop) { return cdb::Rect::around(loop); });

    for (size_t i = 0; i < loops.size(); ++i) {
        bool isHole = false;
        for (size_t outer = 0; outer < loops.size(); ++outer) {
            const cdb::Rect& a = boxes[outer];
            const cdb::Rect& b = boxes[i];
            // The strict comparison spares most pairs the walk round the loop and rules out a loop
            // surrounding itself.
            const bool surrounds =
                a.left < b.left && a.bottom < b.bottom && a.right > b.right && a.top > b.top;
            // Each surrounding loop flips the answer: inside one it is a hole, inside two an
            // outline again.
            isHole ^= surrounds && encloses(loops[outer], loops[i].front());
        }
        reporter.report(loops[i], isHole);
    }
}
