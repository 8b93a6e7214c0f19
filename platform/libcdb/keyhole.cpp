// Each hole is cut open at its leftmost point, towards whatever lies next to the left: the outline or another
// hole. The cuts form a tree, and a walk round that tree is the keyhole outline.
#include "libcdb/keyhole.h"

#include "libcdb/boxIndex.h"

#include <optional>

namespace cdb {
namespace {

using Ring = std::vector<Point>;

/// The outline and then the holes from left to right, each from its leftmost point and with the area on its
/// left.
std::vector<Ring> orderedRings(PointSpan outline, std::span<const PointSpan> holes)
{
    std::vector<Ring> rings;
    const auto add = [&](PointSpan points, bool isHole) {
        Ring& ring = rings.emplace_back(points.begin(), points.end());
        if ((doubleArea(ring) < 0) != isHole)
            std::ranges::reverse(ring);
        std::rotate(ring.begin(), std::ranges::min_element(ring), ring.end());
    };
    add(outline, false);
    for (const PointSpan hole : holes) {
        if (hole.size() >= 3)
            add(hole, true);
    }
    std::stable_sort(rings.begin() + 1, rings.end(),
                     [](const Ring& a, const Ring& b) { return a[0] < b[0]; });
    return rings;
}

class Cutter {
public:
    explicit Cutter(const std::vector<Ring>& rings) : m_index(listEdges(rings))
    {
        for (size_t hole = 1; hole < rings.size(); ++hole)
            m_cuts.push_back(cutFor(hole));
        // Edges that take a cut between their ends run downwards. Cuts that end at one point fan out to the
        // right, and are met from the top.
        std::ranges::sort(m_cuts, [this](const Cut& a, const Cut& b) {
            if (a.edge != b.edge || a.at != b.at)
                return a.edge != b.edge ? a.edge < b.edge : a.at.y > b.at.y;
            const WideInt turn = crossProduct(a.at, mouthOf(a.hole), mouthOf(b.hole));
            return turn != 0 ? turn < 0 : a.hole < b.hole;
        });
    }

    std::vector<Point> walk() const
    {
        struct Level {
            size_t ring, edge, cut;
            Point entrance;
        };
        std::vector<Point> points;
        std::vector<Level> stack;
        const auto enter = [&](size_t ring, Point entrance) {
            const auto cut = std::ranges::lower_bound(m_cuts, m_firstEdge[ring], {}, &Cut::edge);
            stack.push_back({ring, m_firstEdge[ring], size_t(cut - m_cuts.begin()), entrance});
            points.insert(points.end(), {entrance, mouthOf(ring)});
        };
        enter(0, mouthOf(0));
        while (!stack.empty()) {
            Level& level = stack.back();
            if (level.edge == m_firstEdge[level.ring + 1]) {
                points.push_back(level.entrance);
                stack.pop_back();
            } else if (level.cut < m_cuts.size() && m_cuts[level.cut].edge == level.edge) {
                const Cut& cut = m_cuts[level.cut++];
                enter(cut.hole, cut.at);
            } else {
                points.push_back(m_edges[level.edge++].to);
            }
        }
        points.erase(std::unique(points.begin(), points.end()), points.end());
        points.pop_back();
        return points;
    }

private:
    struct Edge {
        Point from, to;
        size_t next;

        long double xAt(int y) const
        {
            return from.x + (to.x - 0.0L - from.x) * (y - 0.0L - from.y) / (to.y - 0.0L - from.y);
        }
    };

    /// A cut leaves `edge` at `at`, which is not the edge's end.
    struct Cut {
        size_t edge;
        Point at;
        size_t hole;
    };

    std::vector<Rect> listEdges(const std::vector<Ring>& rings)
    {
        std::vector<Rect> boxes;
        for (const Ring& ring : rings) {
            m_firstEdge.push_back(m_edges.size());
            for (size_t i = 0; i < ring.size(); ++i) {
                const size_t next = (i + 1) % ring.size();
                m_edges.push_back({ring[i], ring[next], m_firstEdge.back() + next});
                boxes.emplace_back(ring[i], ring[next]);
            }
        }
        m_firstEdge.push_back(m_edges.size());
        return boxes;
    }

    Point mouthOf(size_t ring) const { return m_edges[m_firstEdge[ring]].from; }

    /// The nearest edge of an earlier ring that faces the hole from the left.
    std::optional<size_t> edgeLeftOf(size_t hole) const
    {
        const Point mouth = mouthOf(hole);
        for (int64_t reach = 256;; reach *= 4) {
            const Point end = mouth.shifted(-reach, 0);
            std::optional<size_t> nearest;
            long double nearestX = end.x;
            for (const size_t candidate : m_index.meeting({end, mouth})) {
                const Edge& edge = m_edges[candidate];
                if (candidate >= m_firstEdge[hole] || edge.to.y >= edge.from.y)
                    continue;
                if (const long double x = edge.xAt(mouth.y); x >= nearestX && x <= mouth.x) {
                    nearest = candidate;
                    nearestX = x;
                }
            }
            if (nearest || end.x <= mouthOf(0).x)
                return nearest;
        }
    }

    /// The edge that starts at the left end of `slanted` or, where that is hidden, at the corner that hides
    /// it.
    size_t visibleCorner(size_t hole, size_t slanted) const
    {
        const Point mouth = mouthOf(hole);
        const Edge& edge = m_edges[slanted];
        size_t best = edge.from.x < edge.to.x ? slanted : edge.next;
        const int side = m_edges[best].from.y > mouth.y ? 1 : -1;
        const Rect between(m_edges[best].from, mouth);
        for (const size_t candidate : m_index.meeting(between)) {
            const Point corner = m_edges[candidate].from;
            if (candidate >= m_firstEdge[hole] || !between.meets({corner, corner}) ||
                crossProduct(edge.from, edge.to, corner) <= 0)
                continue;
            const WideInt turn = side * crossProduct(mouth, m_edges[best].from, corner);
            if (turn > 0 || (turn == 0 && corner.x > m_edges[best].from.x))
                best = candidate;
        }
        return best;
    }

    Cut cutFor(size_t hole) const
    {
        const auto atStartOf = [&](size_t edge) { return Cut{edge, m_edges[edge].from, hole}; };
        const std::optional<size_t> hit = edgeLeftOf(hole);
        if (!hit)
            return atStartOf(0);
        const Edge& edge = m_edges[*hit];
        const int y = mouthOf(hole).y;
        if (y == edge.to.y)
            return atStartOf(edge.next);
        const Rect box(edge.from, edge.to);
        if (y == edge.from.y || box.width() == 0 || box.width() == box.height())
            return {*hit, {dbRound(double(edge.xAt(y))), y}, hole};
        return atStartOf(visibleCorner(hole, *hit));
    }

    std::vector<Edge> m_edges;
    /// For each ring, and for the end of the last.
    std::vector<size_t> m_firstEdge;
    boxIndex m_index;
    std::vector<Cut> m_cuts;
};

} // namespace

std::vector<Point> keyholeOutline(PointSpan outline, std::span<const PointSpan> holes)
{
    if (outline.size() < 3)
        return {outline.begin(), outline.end()};
    return Cutter(orderedRings(outline, holes)).walk();
}

} // namespace cdb
