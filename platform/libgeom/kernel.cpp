#include "libgeom/kernel.h"

#include <boost/multiprecision/cpp_int.hpp>
#include <boost/polygon/polygon.hpp>

#include <bit>

// Where long double misses the crossing of two long edges that are nearly parallel, Boost tries again in this
// type.
namespace boost::polygon {

using ExactNumber = multiprecision::number<multiprecision::cpp_rational_backend, multiprecision::et_off>;

template <>
struct high_precision_type<long long> {
    using type = ExactNumber;
};

template <>
long long convert_high_precision_type<long long>(const ExactNumber& value)
{
    return static_cast<long long>(numerator(value) / denominator(value));
}

} // namespace boost::polygon

namespace geom {
namespace {

namespace bp = boost::polygon;

// Boost subtracts coordinates in their own type and takes the largest value to mean "none", so 32-bit
// coordinates need a wider one. Its products hold while differences are below 2^32.
using Coordinate = long long;
using ManhattanSet = bp::polygon_90_set_data<Coordinate>;
using GeneralSet = bp::polygon_set_data<Coordinate>;
using Vertex = bp::point_data<Coordinate>;

bool anySlanted(const Contours& contours)
{
    return std::ranges::any_of(contours, hasSlantedEdge, &Contour::points);
}

template <class Set>
void apply(Operation operation, Set& first, const Set& second)
{
    using namespace bp::operators;
    switch (operation) {
    case Operation::Or:
        first.insert(second);
        break;
    case Operation::And:
        first &= second;
        break;
    case Operation::Xor:
        first ^= second;
        break;
    case Operation::Not:
        first -= second;
        break;
    }
}

/// The coordinates that a scan works in. Their origin is the corner of the contours' box, so that a shape is
/// rounded the same way wherever it lies.
class Frame {
public:
    Frame() = default;
    Frame(const Contours& contours, Precision precision)
    {
        Rect box;
        for (const Contour& contour : contours)
            box.unionWith(Rect::around(contour.points));
        m_origin = box.lowerLeft();
        if (precision == Precision::Fine)
            m_shift = std::max(0, std::countl_zero(uint32_t(std::max(box.width(), box.height()))) - 1);
    }

    Vertex into(Point point) const
    {
        return {(Coordinate(point.x) - m_origin.x) << m_shift, (Coordinate(point.y) - m_origin.y) << m_shift};
    }

    /// The nearest point.
    Point back(const Vertex& vertex) const { return down(vertex, (1LL << m_shift) / 2); }

    /// The smallest box that covers the vertices.
    template <class Ring>
    Rect boxAround(const Ring& ring) const
    {
        Rect box;
        for (const Vertex& vertex : ring)
            box.unionWith({down(vertex, 0), down(vertex, (1LL << m_shift) - 1)});
        return box;
    }

    bool isFine() const { return m_shift > 0; }

private:
    Point down(const Vertex& vertex, Coordinate bias) const
    {
        return m_origin.shifted((vertex.x() + bias) >> m_shift, (vertex.y() + bias) >> m_shift);
    }

    Point m_origin;
    int m_shift = 0;
};

/// Passes Boost's polygons on to a reporter. To the Manhattan set it is a container.
template <class Polygon>
class Output {
public:
    using value_type = Polygon;

    Output(const Frame& frame, geom_PartitionReporter& reporter) : m_frame(frame), m_reporter(reporter) {}

    std::nullptr_t end() const { return nullptr; }
    void insert(std::nullptr_t, const Polygon& polygon) { push_back(polygon); }
    void push_back(const Polygon& polygon)
    {
        if (!report(polygon, false)) {
            if (m_frame.isFine())
                m_reporter.report(m_frame.boxAround(polygon).corners(), false);
            return;
        }
        for (auto hole = polygon.begin_holes(); hole != polygon.end_holes(); ++hole)
            report(*hole, true);
    }

private:
    /// False when the ring has no area on the grid.
    template <class Ring>
    bool report(const Ring& ring, bool isHole)
    {
        m_points.clear();
        for (const Vertex& vertex : ring)
            m_points.push_back(m_frame.back(vertex));
        cdb::compressPoints(m_points, true);
        const cdb::WideInt area = cdb::doubleArea(m_points);
        if (area == 0)
            return false;
        if ((area < 0) != isHole)
            std::ranges::reverse(m_points);
        m_reporter.report(m_points, isHole);
        return true;
    }

    Frame m_frame;
    geom_PartitionReporter& m_reporter;
    std::vector<Point> m_points;
};

/// The set holds vertical edges only. A slanted edge becomes a step within its own box.
void insertManhattan(ManhattanSet& set, PointSpan points, const Rect& tile, int weight)
{
    forEachEdge(points, [&](Point from, Point to) {
        from = clamped(from, tile);
        to = clamped(to, tile);
        if (from.y == to.y)
            return;
        using Corner = ManhattanSet::value_type::value_type;
        set.insert(Corner(to.x, {from.y, -weight}), false, bp::VERTICAL);
        set.insert(Corner(to.x, {to.y, weight}), false, bp::VERTICAL);
    });
}

template <class Map>
void insertGeneral(GeneralSet& set, PointSpan points, bp::winding_direction winding, Map map)
{
    std::vector<Vertex> vertices(points.size());
    std::ranges::transform(points, vertices.begin(), map);
    set.insert_vertex_sequence(vertices.begin(), vertices.end(),
                               winding == bp::clockwise_winding ? bp::CLOCKWISE : bp::COUNTERCLOCKWISE,
                               false);
}

void cutIntoRectangles(const Contours& contours, geom_PartitionReporter& reporter)
{
    ManhattanSet area(bp::VERTICAL);
    for (const Contour& contour : contours)
        insertManhattan(area, contour.points, everywhere, 1);
    std::vector<bp::rectangle_data<Coordinate>> boxes;
    area.get_rectangles(boxes);
    for (const auto& box : boxes)
        reporter.report(Rect(int(xl(box)), int(yl(box)), int(xh(box)), int(yh(box))).corners(), false);
}

} // namespace

void combineManhattan(const Contours& contours, Operation operation, const Rect& tile,
                      std::span<const Rect> windows, geom_PartitionReporter& reporter)
{
    ManhattanSet sets[] = {ManhattanSet(bp::VERTICAL), ManhattanSet(bp::VERTICAL)};
    for (const Contour& contour : contours)
        insertManhattan(sets[contour.isSecond], contour.points, tile, 1);
    // A window outweighs all contours, and where both operands are empty so is every result.
    constexpr int windowWeight = -(1 << 28);
    for (ManhattanSet& set : sets) {
        for (const Rect& window : windows)
            insertManhattan(set, window.corners(), tile, windowWeight);
    }
    apply(operation, sets[0], sets[1]);
    sets[1] = ManhattanSet();
    Output<bp::polygon_90_with_holes_data<Coordinate>> output(Frame(), reporter);
    sets[0].get(output);
}

void combineAtOnce(const Contours& contours, Operation operation, Precision precision,
                   geom_PartitionReporter& reporter)
{
    if (!anySlanted(contours)) {
        combineManhattan(contours, operation, everywhere, {}, reporter);
        return;
    }
    // Both operands are rounded in one pass, so edges that coincide stay together: equal areas leave nothing.
    const Frame frame(contours, precision);
    GeneralSet sets[2];
    for (const Contour& contour : contours) {
        insertGeneral(sets[contour.isSecond], contour.points, bp::counterclockwise_winding,
                      [&](Point point) { return frame.into(point); });
    }
    apply(operation, sets[0], sets[1]);
    using Polygon = bp::polygon_with_holes_data<Coordinate>;
    std::vector<Polygon> polygons;
    sets[0].get(polygons);
    Output<Polygon> output(frame, reporter);
    for (const Polygon& polygon : polygons)
        output.push_back(polygon);
}

void cutIntoTrapezoids(const Contours& contours, geom_PartitionReporter& reporter)
{
    if (!anySlanted(contours)) {
        cutIntoRectangles(contours, reporter);
        return;
    }
    // Boost cuts vertically, so it is given the mirror image in the diagonal.
    const auto mirrored = [](const Vertex& vertex) { return Vertex(vertex.y(), vertex.x()); };
    const Frame frame(contours, Precision::Fine);
    GeneralSet area;
    for (const Contour& contour : contours) {
        insertGeneral(area, contour.points, bp::clockwise_winding,
                      [&](Point point) { return mirrored(frame.into(point)); });
    }
    std::vector<bp::polygon_data<Coordinate>> trapezoids;
    area.get_trapezoids(trapezoids);

    for (const auto& trapezoid : trapezoids) {
        bp::rectangle_data<Coordinate> extent;
        bp::extents(extent, trapezoid);
        Rect bottom, top;
        for (const Vertex& vertex : trapezoid) {
            if (vertex.x() == xl(extent) || vertex.x() == xh(extent))
                (vertex.x() == xl(extent) ? bottom : top) += frame.back(mirrored(vertex));
        }
        const Point corners[] = {bottom.lowerLeft(), bottom.upperRight(), top.upperRight(), top.lowerLeft()};
        if (cdb::doubleArea(corners) > 0)
            reporter.report(corners, false);
    }
}

} // namespace geom
