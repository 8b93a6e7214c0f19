// Slanted edges are boxed into windows. Outside of the windows all is Manhattan and is scanned tile by tile;
// inside, each cluster of contours is scanned alone. No border of a window or tile cuts a slanted edge, so
// the cuts are exact, and the pieces that end on a border are joined in a last pass.
#include "libgeom/partition.h"

#include "libcdb/boxIndex.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <new>
#include <system_error>
#include <utility>

namespace geom {
namespace {

/// The positions of the boxes, in groups that are connected by contact.
std::vector<std::vector<size_t>> connectedGroups(const cdb::boxIndex& boxes)
{
    std::vector<std::vector<size_t>> groups;
    std::vector<bool> isTaken(boxes.size());
    for (size_t seed = 0, taken = 0; seed < boxes.size(); ++seed) {
        if (isTaken[seed])
            continue;
        std::vector<size_t>& group = groups.emplace_back(1, seed);
        isTaken[seed] = true;
        for (size_t i = 0; i < group.size() && taken + group.size() < boxes.size(); ++i) {
            for (const size_t neighbour : boxes.meeting(boxes[group[i]])) {
                if (!isTaken[neighbour])
                    group.push_back(neighbour);
                isTaken[neighbour] = true;
            }
        }
        taken += group.size();
    }
    return groups;
}

/// A box around each run of slanted edges, with a margin.
std::vector<Rect> slantedRuns(const Contours& contours)
{
    std::vector<Rect> runs;
    for (const Contour& contour : contours) {
        bool isInRun = false;
        forEachEdge(contour.points, [&](Point from, Point to) {
            if (isSlanted(from, to))
                (isInRun ? runs.back() : runs.emplace_back()).unionWith(Rect(from, to).bias(1));
            isInRun = isSlanted(from, to);
        });
    }
    return runs;
}

/// Boxes that cover the given ones and do not meet each other.
std::vector<Rect> disjointCover(std::vector<Rect> boxes)
{
    // Each round may bring new boxes into contact. Where that goes on and on, they would end as one anyway.
    constexpr int mostRounds = 8;
    for (int round = 0; round < mostRounds; ++round) {
        const cdb::boxIndex index(std::exchange(boxes, {}));
        for (const std::vector<size_t>& group : connectedGroups(index)) {
            Rect& cover = boxes.emplace_back();
            for (const size_t member : group)
                cover.unionWith(index[member]);
        }
        if (boxes.size() == index.size())
            return boxes;
    }
    Rect all;
    for (const Rect& box : boxes)
        all.unionWith(box);
    return {all};
}

bool liesWellWithin(const Rect& box, const Rect& window)
{
    return box.left > window.left && box.right < window.right && box.bottom > window.bottom &&
           box.top < window.top;
}

/// The borders between the tiles along one axis.
class Borders {
public:
    Borders(int origin, int64_t size, int count)
    {
        // Tiles beyond this number cost more than they save, so neighbours are taken together.
        constexpr int mostTiles = 128;
        const int step = (std::max(count, 1) - 1) / mostTiles + 1;
        m_positions.push_back(INT_MIN);
        for (int64_t i = step; i < count; i += step) {
            const int position = dbRound(origin + double(i) * double(size));
            if (position > m_positions.back() && position < INT_MAX)
                m_positions.push_back(position);
        }
        m_positions.push_back(INT_MAX);
    }

    size_t count() const { return m_positions.size() - 1; }
    int operator[](size_t index) const { return m_positions[index]; }
    size_t tileAt(int position) const
    {
        return std::upper_bound(m_positions.begin(), m_positions.end() - 1, position) - m_positions.begin() -
               1;
    }
    /// Whether a border lies between the positions, or on one of them.
    bool divides(int low, int high) const { return tileAt(dbClamp(int64_t(low) - 1)) != tileAt(high); }

private:
    std::vector<int> m_positions;
};

using Scan = std::function<void(geom_PartitionReporter&)>;

/// The result of each scan. The first exception ends the work and is passed on. A helper that cannot start
/// leaves its share to those that did and to the calling thread.
std::vector<geom_PolygonReporter> runAll(const std::vector<Scan>& scans, int threads)
{
    constexpr int mostThreads = 256;
    std::vector<geom_PolygonReporter> results(scans.size());
    std::atomic<size_t> next = 0;
    const auto work = [&] {
        try {
            for (size_t i = next++; i < scans.size(); i = next++)
                scans[i](results[i]);
        } catch (...) {
            next = scans.size();
            throw;
        }
    };
    std::vector<std::future<void>> helpers;
    helpers.reserve(size_t(std::clamp(threads, 1, mostThreads)));
    for (int i = 1; i < std::min(threads, mostThreads) && size_t(i) < scans.size(); ++i) {
        try {
            helpers.push_back(std::async(std::launch::async, work));
        } catch (const std::system_error&) {
            // Out of threads, or of memory for their stacks: more helpers would fail as well.
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    work();
    for (std::future<void>& helper : helpers)
        helper.get();
    return results;
}

class Partition {
public:
    Partition(const Contours& contours, const geom_Tiles& tiles)
        : m_windows(disjointCover(slantedRuns(contours))),
          m_columns(tiles.origin.x, tiles.tileWidth, tiles.columns),
          m_rows(tiles.origin.y, tiles.tileHeight, tiles.rows), m_tiles(m_columns.count() * m_rows.count())
    {
        for (const Contour& contour : contours)
            distribute(contour);
    }

    /// The scans refer to this object.
    std::vector<Scan> scans(Operation operation, Precision precision) const
    {
        std::vector<Scan> scans;
        for (size_t tile = 0; tile < m_tiles.size(); ++tile) {
            if (!m_tiles[tile].empty())
                scans.emplace_back([=, this](auto& reporter) { scanTile(tile, operation, reporter); });
        }
        for (Contours& cluster : clustersOf(m_inWindows.contours())) {
            scans.emplace_back([=, contours = std::move(cluster)](auto& reporter) {
                combineAtOnce(contours, operation, precision, reporter);
            });
        }
        return scans;
    }

    /// Whether a resulting polygon with this box may end on a border.
    bool mayBeCut(const Rect& box) const
    {
        const std::vector<size_t> near = m_windows.meeting(box);
        if (!near.empty())
            return !liesWellWithin(box, m_windows[near.front()]);
        return m_columns.divides(box.left, box.right) || m_rows.divides(box.bottom, box.top);
    }

private:
    void distribute(const Contour& contour)
    {
        const Rect box = Rect::around(contour.points);
        for (const size_t window : m_windows.meeting(box)) {
            m_clipped.clear();
            for (const Point point : contour.points)
                m_clipped.push_back(clamped(point, m_windows[window]));
            cdb::compressPoints(m_clipped, true);
            if (m_clipped.size() >= 3)
                m_inWindows.addCopy(m_clipped, contour.isSecond);
            if (liesWellWithin(box, m_windows[window]))
                return;
        }
        const size_t lastRow = m_rows.tileAt(box.top);
        const size_t lastColumn = m_columns.tileAt(box.right);
        for (size_t row = m_rows.tileAt(box.bottom); row <= lastRow; ++row) {
            for (size_t column = m_columns.tileAt(box.left); column <= lastColumn; ++column)
                m_tiles[row * m_columns.count() + column].push_back(contour);
        }
    }

    void scanTile(size_t tile, Operation operation, geom_PartitionReporter& reporter) const
    {
        const size_t row = tile / m_columns.count();
        const size_t column = tile % m_columns.count();
        const Rect box(m_columns[column], m_rows[row], m_columns[column + 1], m_rows[row + 1]);
        std::vector<Rect> windows;
        for (const size_t window : m_windows.meeting(box))
            windows.push_back(m_windows[window]);
        combineManhattan(m_tiles[tile], operation, box, windows, reporter);
    }

    cdb::boxIndex m_windows;
    Borders m_columns;
    Borders m_rows;
    std::vector<Contours> m_tiles;
    Operands m_inWindows;
    std::vector<Point> m_clipped;
};

} // namespace

std::vector<Contours> clustersOf(const Contours& contours)
{
    std::vector<Contours> clusters;
    for (const std::vector<size_t>& group : connectedGroups(cdb::boxIndex(boxesOf(contours)))) {
        Contours& cluster = clusters.emplace_back();
        for (const size_t member : group)
            cluster.push_back(contours[member]);
    }
    return clusters;
}

void combine(const Contours& contours, Operation operation, geom_PartitionReporter& reporter,
             Precision precision, const geom_Tiles& tiles)
{
    const Partition partition(contours, tiles);
    std::vector<geom_PolygonReporter> results = runAll(partition.scans(operation, precision), tiles.threads);

    Contours pieces;
    for (geom_PolygonReporter& result : results) {
        forEachPolygon(result.getBaseLayer(), [&](const Contours& polygon) {
            if (partition.mayBeCut(Rect::around(polygon.front().points)))
                pieces.insert(pieces.end(), polygon.begin(), polygon.end());
            else
                report(polygon, reporter);
        });
    }
    for (const Contours& cluster : clustersOf(pieces))
        combineAtOnce(cluster, Operation::Or, precision, reporter);
}

} // namespace geom
