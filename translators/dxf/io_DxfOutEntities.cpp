// The DXF writer's entities.
#include "translators/dxf/dxfDrawing.h"

#include <numbers>

using namespace cdb;

namespace io {

void DxfDrawing::writeEntities(const cellView& view)
{
    const techFile& tech = *view.lib()->tech();
    m_dbuPerUU = view.dbuPerUU();
    if (view.getNumViaInsts() > 0)
        db::warn("%zu via instances of cell %s are not written to DXF\n", view.getNumViaInsts(),
                 view.cellName());

    for (const lpp* objects : view.getLppList()) {
        const int layer = objects->layer();
        if (!m_options.allLayers && !tech.layerTable(layer).visible)
            continue;
        m_attributes.setLayer(layer == Layer::Instances ? "0" : tech.getLayerName(layer));
        for (const dbObj* object : *objects) {
            if (object->isInst())
                writeInsert(*static_cast<const inst*>(object));
            else
                writeShape(*static_cast<const shape*>(object), tech);
        }
    }
}

void DxfDrawing::writeShape(const shape& shape, const techFile& tech)
{
    switch (shape.kind()) {
    case ObjKind::Rectangle:
        return writeArea(shape.bBox().corners(), shape);
    case ObjKind::Polygon:
        return writeArea(static_cast<const polygon&>(shape).points(), shape);
    case ObjKind::Path:
    case ObjKind::HSeg:
    case ObjKind::VSeg:
        if (const auto& wire = static_cast<const path&>(shape); wire.width() == 0)
            writePolyline(wire.points(), false);
        else
            writePolyline(wire.createPolygon(), true);
        return;
    case ObjKind::Line:
        return writeLine(static_cast<const line&>(shape));
    case ObjKind::Ellipse:
        return writeEllipse(static_cast<const ellipse&>(shape));
    case ObjKind::Arc:
        return writeArc(static_cast<const arc&>(shape));
    case ObjKind::Mpp:
        for (const mpp::Part& part : static_cast<const mpp&>(shape).createPolygons(tech.mfgGridDbu())) {
            m_attributes.setLayer(tech.getLayerName(part.layer));
            writePolyline(part.outline, true);
        }
        return;
    case ObjKind::Label:
        if (const auto& text = static_cast<const label&>(shape); m_options.writeLabels)
            writeText(text.theLabel(), text.origin(), text.height(), text.align(), text.orient());
        return;
    default:
        return;
    }
}

void DxfDrawing::writePolyline(PointSpan points, bool isClosed)
{
    if (points.empty())
        return;
    m_dxf.writePolyline(m_writer, DL_PolylineData(static_cast<int>(points.size()), 0, 0, isClosed),
                        m_attributes);
    for (const Point point : points)
        m_dxf.writeVertex(m_writer, DL_VertexData(inUserUnits(point.x), inUserUnits(point.y)));
    m_dxf.writePolylineEnd(m_writer);
}

void DxfDrawing::writeArea(PointSpan outline, const shape& shape)
{
    writePolyline(outline, true);
    if (m_options.netNames && shape.getNet())
        writeText(shape.getNet()->name(), shape.bBox().centre(), m_dbuPerUU * m_options.netTextHeight,
                  db_TextAlign::Centre, R0);
}

void DxfDrawing::writeLine(const line& line)
{
    if (line.points().size() != 2)
        return writePolyline(line.points(), false);
    const Point from = line.points()[0];
    const Point to = line.points()[1];
    const DL_LineData data(inUserUnits(from.x), inUserUnits(from.y), 0, inUserUnits(to.x), inUserUnits(to.y),
                           0);
    m_dxf.writeLine(m_writer, data, m_attributes);
}

void DxfDrawing::writeEllipse(const ellipse& ellipse)
{
    const double x = inUserUnits(ellipse.origin().x);
    const double y = inUserUnits(ellipse.origin().y);
    const int major = std::max(ellipse.xRadius(), ellipse.yRadius());
    const int minor = std::min(ellipse.xRadius(), ellipse.yRadius());
    if (major == minor)
        return m_dxf.writeCircle(m_writer, DL_CircleData(x, y, 0, inUserUnits(major)), m_attributes);

    // The end of the major axis is given relative to the centre.
    const bool isWide = major == ellipse.xRadius();
    const DL_EllipseData data(x, y, 0, inUserUnits(isWide ? major : 0), inUserUnits(isWide ? 0 : major), 0,
                              double(minor) / major, 0.0, 6.283185307);
    m_dxf.writeEllipse(m_writer, data, m_attributes);
}

void DxfDrawing::writeArc(const arc& arc)
{
    // A DXF arc always runs counter-clockwise.
    const double start = arc.startAngle() + std::min(arc.spanAngle(), 0.0);
    const DL_ArcData data(inUserUnits(arc.origin().x), inUserUnits(arc.origin().y), 0,
                          inUserUnits(arc.xRadius()), start, start + std::abs(arc.spanAngle()));
    m_dxf.writeArc(m_writer, data, m_attributes);
}

void DxfDrawing::writeText(const char* text, Point origin, double height, db_TextAlign align, orient_t orient)
{
    static constexpr int topMiddleBaseline[] = {3, 2, 0};
    const double x = inUserUnits(origin.x);
    const double y = inUserUnits(origin.y);
    const DL_TextData data(x, y, 0, x, y, 0, height, 1.0, 0, horizontalAlign(align),
                           topMiddleBaseline[verticalAlign(align)], text, textStyle,
                           quarterTurns(orient) * std::numbers::pi / 2);
    m_dxf.writeText(m_writer, data, m_attributes);
}

void DxfDrawing::writeInsert(const inst& instance)
{
    // MY and MYR90 are written with a negative x scale, which holds half a turn.
    const orient_t orient = instance.orient();
    const bool negatesX = orient == MY || orient == MYR90;
    const bool negatesY = orient == MX || orient == MXR90;
    const int turns = quarterTurns(orient) - (negatesX ? 2 : 0);
    const double scale = instance.magnification();
    // DXF turns the grid with the rotation.
    const Grid grid = instance.grid().turned(-turns);

    const cellView* master = instance.getMaster();
    const DL_InsertData data(master ? m_namesByMaster[master] : m_namesOfUnbound[instance.cellName()],
                             inUserUnits(instance.origin().x), inUserUnits(instance.origin().y), 0,
                             negatesX ? -scale : scale, negatesY ? -scale : scale, 1.0, 90.0 * turns,
                             grid.columns, grid.rows, inUserUnits(grid.columnPitch),
                             inUserUnits(grid.rowPitch));
    m_dxf.writeInsert(m_writer, data, m_attributes);
}

} // namespace io
