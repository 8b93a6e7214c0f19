#include "translators/gds/gdsCleanUp.h"

#include <array>
#include <utility>

namespace io::gds {
namespace {

using cdb::Point;
using cdb::WideInt;

/// An edge's share of twice the area of its outline.
WideInt edgeArea(Point from, Point to)
{
    return WideInt(int64_t(to.y) - from.y) * (int64_t(to.x) + from.x);
}

/// What one pass over an outline finds.
struct Survey {
    bool hasNeedlessPoint = false;
    /// Twice the area, and the position of the lowest of the leftmost points; both hold only when there is no
    /// needless point.
    WideInt doubleArea = 0;
    size_t lowest = 0;
};

Survey survey(cdb::PointSpan outline)
{
    Survey found;
    Point before = outline[outline.size() - 2];
    Point point = outline.back();
    for (size_t i = 0; i < outline.size(); ++i) {
        const Point after = outline[i];
        if (cdb::crossProduct(before, point, after) == 0) {
            found.hasNeedlessPoint = true;
            return found;
        }
        found.doubleArea += edgeArea(point, after);
        if (after < outline[found.lowest])
            found.lowest = i;
        before = std::exchange(point, after);
    }
    return found;
}

/// Removes points in this order, which shows in the messages: scan from the first point to the first needless
/// one, remove that, turn the outline round if the area swept up to there was negative, and start again.
///
/// Starting again would take quadratic time. So the outline is a ring that can be read both ways, and each
/// way remembers how far it is known to be clean and the area up to there.
class Ring {
public:
    explicit Ring(cdb::PointSpan outline) : m_count(outline.size())
    {
        m_nodes.reserve(m_count);
        for (size_t i = 0; i < m_count; ++i)
            m_nodes.push_back({outline[i], {(i + 1) % m_count, (i + m_count - 1) % m_count}});
        m_scans = {Scan{0, 0}, Scan{m_count - 1, m_count - 1}};
    }

    void removeNeedlessPoints(const VertexReport& report)
    {
        while (m_count >= 3) {
            const auto [node, area] = scan();
            if (!isNeedless(node))
                return;
            report(m_nodes[node].point, m_count);
            remove(node);
            m_way ^= area < 0;
        }
    }

    std::vector<Point> points() const
    {
        std::vector<Point> outline;
        for (size_t node = m_scans[m_way].first; outline.size() < m_count; node = after(node, m_way))
            outline.push_back(m_nodes[node].point);
        return outline;
    }

private:
    struct Node {
        Point point;
        std::array<size_t, 2> next;
    };

    /// The nodes after `first` up to `reached` are needed. `reached` is never the last node, whose neighbour
    /// changes with `first`.
    struct Scan {
        size_t first = 0;
        size_t reached = 0;
        WideInt area = 0;
    };

    size_t after(size_t node, int way) const { return m_nodes[node].next[way]; }
    size_t before(size_t node, int way) const { return after(node, way ^ 1); }

    WideInt areaOfEdgeTo(size_t node, int way) const
    {
        return edgeArea(m_nodes[before(node, way)].point, m_nodes[node].point);
    }

    bool isNeedless(size_t node) const
    {
        return cdb::crossProduct(m_nodes[before(node, 0)].point, m_nodes[node].point,
                                 m_nodes[after(node, 0)].point) == 0;
    }

    /// The first needless node, or else the last node, and the area swept up to it.
    std::pair<size_t, WideInt> scan()
    {
        Scan& scan = m_scans[m_way];
        const WideInt closing = areaOfEdgeTo(scan.first, m_way);
        if (isNeedless(scan.first))
            return {scan.first, closing};
        for (;;) {
            const size_t node = after(scan.reached, m_way);
            const WideInt area = scan.area + areaOfEdgeTo(node, m_way);
            if (isNeedless(node) || node == before(scan.first, m_way))
                return {node, closing + area};
            scan = {scan.first, node, area};
        }
    }

    void remove(size_t node)
    {
        for (const int way : {0, 1})
            forget(node, way);
        for (const int way : {0, 1})
            m_nodes[before(node, way)].next[way] = after(node, way);
        --m_count;
    }

    /// Gives up what the scan of one way has learnt from `node`.
    void forget(size_t node, int way)
    {
        Scan& scan = m_scans[way];
        if (node == scan.first) {
            scan.first = after(node, way);
            if (scan.reached == node)
                scan.reached = scan.first;
            else
                scan.area -= areaOfEdgeTo(scan.first, way);
        } else if (scan.reached == before(node, way) && scan.reached != scan.first) {
            scan.area -= areaOfEdgeTo(scan.reached, way);
            scan.reached = before(scan.reached, way);
        }
    }

    std::vector<Node> m_nodes;
    size_t m_count;
    std::array<Scan, 2> m_scans;
    int m_way = 0;
};

/// Whether an outline is a box that runs counter-clockwise from its lower left corner, which is how most come
/// and how cleaning leaves them.
bool isCleanBox(cdb::PointSpan outline)
{
    return outline.size() == 4 && outline[0].y == outline[1].y && outline[1].x == outline[2].x &&
           outline[2].y == outline[3].y && outline[3].x == outline[0].x && outline[0].x < outline[1].x &&
           outline[0].y < outline[2].y;
}

} // namespace

void compressPoly(std::vector<Point>& points, const VertexReport& report)
{
    if (points.size() < 3 || isCleanBox(points))
        return;
    Survey found = survey(points);
    if (found.hasNeedlessPoint) {
        Ring ring(points);
        ring.removeNeedlessPoints(report);
        const std::vector<Point> kept = ring.points();
        points.assign(kept.begin(), kept.end());
        found.doubleArea = cdb::doubleArea(points);
        found.lowest = std::ranges::min_element(points) - points.begin();
    }
    if (found.doubleArea < 0) {
        std::ranges::reverse(points);
        found.lowest = std::ranges::min_element(points) - points.begin();
    }
    std::rotate(points.begin(), points.begin() + ptrdiff_t(found.lowest), points.end());
}

void compressPath(std::vector<Point>& points, const VertexReport& report)
{
    const size_t count = points.size();
    if (count < 3)
        return;
    size_t kept = 1;
    Point before = points[0];
    for (size_t i = 1; i + 1 < count; ++i) {
        const Point point = points[i];
        const Point after = points[i + 1];
        const bool repeatsEnd = (i == 1 && point == before) || (i + 2 == count && point == after);
        if (repeatsEnd ||
            (cdb::crossProduct(before, point, after) == 0 && cdb::dotProduct(before, point, after) > 0))
            report(point, count);
        else
            points[kept++] = point;
        before = point;
    }
    points[kept++] = points.back();
    points.resize(kept);
}

} // namespace io::gds
