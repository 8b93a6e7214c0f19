// The DXF reader's drawing entities.
#include "translators/dxf/io_DxfIn.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace cdb;

namespace {

/// The group codes that are taken from `DxfGroups`.
enum GroupCode : unsigned {
    PointX = 10,
    DirectionX = 11,
    PointY = 20,
    DirectionY = 21,
    PointZ = 30,
    Elevation = 38,
    StartWidth = 40,
    TextHeight = 40,
    EndWidth = 41,
    ConstantWidth = 43,
    Rotation = 50,
    Attachment = 71,
};

constexpr int closedPolylineFlag = 1;
/// A 3D polyline, a mesh or a polyface gives its points in the drawing's own coordinates.
constexpr int spatialPolylineFlags = 8 | 16 | 64;
constexpr double degreesPerRadian = 180 / std::numbers::pi;

/// Horizontal: 0 left, 1 centre, 2 right. Vertical: 0 baseline, 1 bottom, 2 middle, 3 top.
db_TextAlign alignOfJustification(int horizontal, int vertical)
{
    if (horizontal < 0 || horizontal > 2 || vertical < 0 || vertical > 3)
        return db_TextAlign::LeftBottom;
    return makeAlign(horizontal, std::min(3 - vertical, 2));
}

/// The attachment points run from 1, top left, row by row to 9, bottom right.
db_TextAlign alignOfAttachment(int point)
{
    return point >= 1 && point <= 9 ? makeAlign((point - 1) % 3, (point - 1) / 3) : db_TextAlign::LeftBottom;
}

/// A path that draws a closed outline with every corner joined: it begins and ends in the middle of a side,
/// or, where no side has its middle on the grid, runs along the first side twice.
std::vector<Point> ringPath(std::vector<Point> points)
{
    compressPoints(points, true);
    const size_t count = points.size();
    if (count < 2)
        return points;
    for (size_t i = 0; i < count; ++i) {
        const Point from = points[i];
        const Point to = points[(i + 1) % count];
        const int64_t dx = int64_t(to.x) - from.x;
        const int64_t dy = int64_t(to.y) - from.y;
        if (dx % 2 != 0 || dy % 2 != 0)
            continue;
        std::rotate(points.begin(), points.begin() + int64_t((i + 1) % count), points.end());
        points.insert(points.begin(), from.shifted(dx / 2, dy / 2));
        points.push_back(points.front());
        return points;
    }
    points.push_back(points[0]);
    points.push_back(points[1]);
    return points;
}

} // namespace

void io_DxfIn::skip(const char* entity, const char* field, double value) const
{
    db::error("%s with the %s %g in cell %s is skipped\n", entity, field, value, m_view->cellName());
}

int io_DxfIn::filledLayer()
{
    const int layer = entityLayer();
    m_lib->tech()->editLayer(layer).fillType = m_isFilled ? lyrFillType::Solid : lyrFillType::Outline;
    return layer;
}

void io_DxfIn::addHatch(const DL_HatchData& hatch)
{
    m_isFilled = hatch.solid || cppIsEqualNoCase(hatch.pattern, "SOLID");
}

void io_DxfIn::addLine(const DL_LineData& line)
{
    m_view->dbCreateLine(std::array{toPoint(line.x1, line.y1), toPoint(line.x2, line.y2)}, entityLayer());
}

void io_DxfIn::addCircle(const DL_CircleData& circle)
{
    if (circle.radius < 0)
        return skip("CIRCLE", "radius", circle.radius);
    const io::DxfOcs ocs = entityOcs();
    m_view->dbCreateCircle(toPoint(ocs, circle.cx, circle.cy, circle.cz), toLength(circle.radius),
                           filledLayer());
}

void io_DxfIn::addArc(const DL_ArcData& arc)
{
    if (arc.radius < 0)
        return skip("ARC", "radius", arc.radius);
    // An arc runs counter-clockwise in its own system, and so clockwise in the drawing where that is
    // mirrored.
    const io::DxfOcs ocs = entityOcs();
    double start = arc.angle1;
    double end = arc.angle2;
    if (!ocs.isWcs()) {
        start = ocs.toWcsAngle(ocs.isMirrored() ? arc.angle2 : arc.angle1);
        end = ocs.toWcsAngle(ocs.isMirrored() ? arc.angle1 : arc.angle2);
        start = start < 0 ? start + 360 : start;
    }
    const double sweep = end - start;
    const int radius = toLength(arc.radius);
    m_view->dbCreateArc(toPoint(ocs, arc.cx, arc.cy, arc.cz), radius, radius, start,
                        sweep < 0 ? sweep + 360 : sweep, entityLayer());
}

void io_DxfIn::addEllipse(const DL_EllipseData& ellipse)
{
    if (ellipse.ratio <= 0)
        return skip("ELLIPSE", "axis ratio", ellipse.ratio);
    // Its centre and axis are given in the drawing's coordinates, whatever its extrusion.
    entityOcs();
    // The end of the major axis is given relative to the centre.
    int xRadius = toLength(std::abs(ellipse.mx));
    int yRadius = toLength(std::abs(ellipse.my));
    if (xRadius > yRadius)
        yRadius = dbTruncate(ellipse.ratio * xRadius);
    else
        xRadius = dbTruncate(ellipse.ratio * yRadius);
    m_view->dbCreateEllipse(toPoint(ellipse.cx, ellipse.cy), xRadius, yRadius, filledLayer());
}

void io_DxfIn::addSolid(const DL_SolidData& solid)
{
    // The corners are given in the order of a Z; a triangle repeats its last one.
    const io::DxfOcs ocs = entityOcs();
    const auto corner = [&](int i) { return toPoint(ocs, solid.x[i], solid.y[i], solid.z[i]); };
    std::vector<Point> outline = {corner(0), corner(1), corner(3)};
    if (solid.x[2] != solid.x[3] || solid.y[2] != solid.y[3])
        outline.push_back(corner(2));
    m_view->dbCreatePolygon(outline, entityLayer());

    // The polygon stays, so that the file's fault can be seen where it is.
    compressPoints(outline, true);
    if (outline.size() < 3)
        db::errorNoPrompt("Bad solid!\n");
}

void io_DxfIn::addPolyline(const DL_PolylineData& polyline)
{
    m_polyline.reset();
    if (m_groups.isEmptyPolyline())
        return;
    double width = 0;
    for (const GroupCode code : {ConstantWidth, StartWidth, EndWidth}) {
        if (m_groups.number(code) != 0)
            width = m_groups.number(code);
    }
    // The vertices of a flat polyline stand at the height of the polyline in its own system.
    const bool isSpatial = (polyline.flags & spatialPolylineFlags) != 0;
    const io::DxfOcs ocs = isSpatial ? io::DxfOcs() : entityOcs();
    const double elevation = isSpatial ? 0 : m_groups.number(m_groups.has(Elevation) ? Elevation : PointZ);
    m_polyline = {filledLayer(),
                  (polyline.flags & closedPolylineFlag) != 0,
                  toLength(std::abs(width)),
                  ocs,
                  elevation,
                  {}};
}

void io_DxfIn::addVertex(const DL_VertexData& vertex)
{
    if (!m_polyline)
        return;
    m_polyline->points.push_back(toPoint(m_polyline->ocs, vertex.x, vertex.y, m_polyline->elevation));
    m_polyline->isAllHalfCircles &= vertex.bulge == 1.0;
}

// dxflib ends hatches, splines and leaders with this call too.
void io_DxfIn::endEntity()
{
    if (m_polyline && !m_polyline->points.empty())
        createPolyline(*m_polyline);
    m_polyline.reset();
}

void io_DxfIn::createPolyline(Polyline& polyline)
{
    auto& [layer, isClosed, width, ocs, elevation, points, isAllHalfCircles] = polyline;
    if (width != 0 && points.size() == 2 && isAllHalfCircles) {
        // A donut without a hole, which is how a filled circle is drawn.
        const Point centre = points[0].shifted((int64_t(points[1].x) - points[0].x) / 2,
                                               (int64_t(points[1].y) - points[0].y) / 2);
        m_view->dbCreateCircle(centre, width, layer);
    } else if (isClosed && width == 0) {
        compressPoints(points, true);
        m_view->dbCreatePolygon(points, layer);
    } else if (isClosed && points.size() == 2) {
        db::warn("Closed polyline of two vertices at (%d %d) in cell %s dropped\n", points[0].x, points[0].y,
                 m_view->cellName());
    } else {
        // A polyline with a width ends square at its first and last vertex.
        if (isClosed)
            points = ringPath(std::move(points));
        compressPoints(points, false);
        m_view->dbCreatePath(points, layer, {width, PathStyle::Flush, 0, 0});
    }
}

void io_DxfIn::addText(const DL_TextData& text)
{
    const io::DxfOcs ocs = entityOcs();
    const int turns = quarterTurnsOf(ocs.toWcsAngle(text.angle * degreesPerRadian), "text", text.text);
    m_view->dbCreateLabel(toPoint(ocs, text.ipx, text.ipy, text.ipz), text.text,
                          makeOrient(turns, ocs.isMirrored()), text.height,
                          alignOfJustification(text.hJustification, text.vJustification), Layer::Text);
}

// dxflib lets an embedded object overwrite the numbers of an MTEXT, so only the text is taken from its
// record.
void io_DxfIn::addMText(const DL_MTextData& text)
{
    // Its place and its direction are given in the drawing's coordinates.
    entityOcs();
    const auto number = [this](GroupCode code) { return m_groups.number(code); };
    const double degrees = m_groups.has(DirectionX)
                               ? std::atan2(number(DirectionY), number(DirectionX)) * degreesPerRadian
                               : number(Rotation);
    m_view->dbCreateLabel(toPoint(number(PointX), number(PointY)), text.text,
                          makeOrient(quarterTurnsOf(degrees, "text", text.text), false), number(TextHeight),
                          alignOfAttachment(dbRound(number(Attachment))), Layer::Text);
}
