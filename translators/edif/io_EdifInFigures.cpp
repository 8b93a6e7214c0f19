// The EDIF reader: figures and text displays.
#include "translators/edif/reader.h"

#include <cmath>
#include <numbers>

namespace io::edif {
namespace {

using cdb::Layer;
using cdb::Point;

constexpr int dotRadius = 2;
constexpr double textHeight = 1;

struct CircularArc {
    Point centre;
    int radius;
    /// In degrees.
    double start;
    double span;
};

/// The arc from `start` through `middle` to `end`; nothing when it is straight, or too nearly so to be held.
std::optional<CircularArc> arcThrough(Point start, Point middle, Point end)
{
    // All is relative to the start, which keeps the squares small.
    const double mx = double(middle.x) - start.x, my = double(middle.y) - start.y;
    const double ex = double(end.x) - start.x, ey = double(end.y) - start.y;
    const auto turn = static_cast<double>(cdb::crossProduct(start, middle, end));
    const bool isFullCircle = start == end && start != middle;
    if (turn == 0 && !isFullCircle)
        return std::nullopt;

    const double m2 = mx * mx + my * my, e2 = ex * ex + ey * ey;
    const double cx = isFullCircle ? mx / 2 : (ey * m2 - my * e2) / (2 * turn);
    const double cy = isFullCircle ? my / 2 : (mx * e2 - ex * m2) / (2 * turn);
    const double radius = std::hypot(cx, cy);
    if (!dbFits(start.x + cx) || !dbFits(start.y + cy) || !dbFits(radius))
        return std::nullopt;

    const auto angleOf = [&](double x, double y) {
        return std::atan2(y - cy, x - cx) * 180 / std::numbers::pi;
    };
    double span = angleOf(ex, ey) - angleOf(0, 0);
    if (turn >= 0 && span <= 0)
        span += 360;
    else if (turn < 0 && span >= 0)
        span -= 360;
    return CircularArc{{start.x + cx, start.y + cy}, dbRound(radius), angleOf(0, 0), span};
}

std::optional<Point> pointOf(const Item& form)
{
    const auto x = form[0].number();
    const auto y = form[1].number();
    if (!x || !y || !dbFits(*x) || !dbFits(*y))
        return std::nullopt;
    return Point(static_cast<int>(*x), static_cast<int>(*y));
}

} // namespace

/// Reads the first `count` arguments of a figure into `m_points`. False when there is nothing to draw.
bool Reader::readPoints(const Item& form, size_t count)
{
    m_points.clear();
    for (size_t index = 0; index < count; ++index) {
        const auto point = pointOf(form[index]);
        if (!point) {
            malformed(form);
            return false;
        }
        m_points.push_back(*point);
    }
    return m_in.cellView != nullptr;
}

/// The same for a figure that has a `pointList`.
bool Reader::readPointList(const Item& form)
{
    m_points.clear();
    bool isSound = form[0].is(Keyword::PointList) && form[0][0];
    for (const Item& pt : form[0].arguments()) {
        const auto point = pointOf(pt);
        isSound &= point && pt.is(Keyword::Pt);
        m_points.push_back(point.value_or(Point()));
    }
    if (!isSound)
        malformed(form);
    else
        m_placement.point = m_points.back();
    return isSound && m_in.cellView;
}

void Reader::keyPt(const Item& form)
{
    if (const auto point = pointOf(form))
        m_placement.point = *point;
    else
        malformed(form);
}

/// The group that the first argument of a figure or display names, itself or in a `figureGroupOverride`.
std::string Reader::figureGroupName(const Item& item)
{
    const Name name = readName(item.is(Keyword::FigureGroupOverride) ? item[0] : item);
    const Named* group = m_in.libraryNames->figureGroups.find(name.identifier);
    return group ? group->name : name.text;
}

int Reader::layerNamed(std::string_view name) const
{
    return m_in.library->tech()->getLayerNum(name, "drawing");
}

void Reader::keyBoundingBox(const Item& form)
{
    const Nested nested(m_in);
    m_layer = Layer::Boundaries;
    descend(form);
}

void Reader::keyFigure(const Item& form)
{
    if (!m_in.library)
        return;
    const std::string group = figureGroupName(form[0]);
    m_layer = layerNamed(group == "instance" ? "device" : group);

    // A property that follows a figure is the figure's, but beyond this form only in a port implementation.
    cdb::dbObj* const outerObject = m_in.object;
    parse(form.arguments(1));
    if (!m_in.inPortImplementation)
        m_in.object = outerObject;
}

/// Takes a figure that has just been made, or null for one that its layer has refused.
void Reader::addFigure(cdb::shape* figure, const char* kind, IsPort isPort)
{
    if (!figure)
        return db::error("Invalid layer for %s: %d\n", kind, m_layer);
    m_in.object = m_lastFigure = figure;
    if (figure->kind() != cdb::ObjKind::Arc)
        figure->setNet(m_in.net);
    if (m_in.inPortImplementation &&
        (isPort == IsPort::Always || (isPort == IsPort::OnPinLayer && m_layer == Layer::Pins)))
        makePin(figure);
}

/// The layer for a rectangle or polygon. In a port implementation the device layer gives way to the pin
/// layer.
int Reader::areaLayer()
{
    if (m_in.inPortImplementation && m_layer == Layer::Devices)
        m_layer = Layer::Pins;
    return m_layer;
}

void Reader::keyRectangle(const Item& form)
{
    if (readPoints(form, 2)) {
        addFigure(m_in.cellView->dbCreateRect({m_points[0], m_points[1]}, areaLayer()), "rectangle",
                  IsPort::OnPinLayer);
    }
}

void Reader::keyPath(const Item& form)
{
    if (readPointList(form))
        addLine(m_points, form.is(Keyword::Wire) ? "wire" : "path");
}

void Reader::addLine(cdb::PointSpan points, const char* kind)
{
    addFigure(m_in.cellView->dbCreateLine(points, m_layer), kind, IsPort::Never);
}

void Reader::keyPolygon(const Item& form)
{
    if (readPointList(form))
        addFigure(m_in.cellView->dbCreatePolygon(m_points, areaLayer()), "polygon", IsPort::OnPinLayer);
}

void Reader::keyCircle(const Item& form)
{
    if (!readPoints(form, 2))
        return;
    // The points are the ends of a diameter.
    const int64_t dx = int64_t(m_points[1].x) - m_points[0].x;
    const int64_t dy = int64_t(m_points[1].y) - m_points[0].y;
    const int radius = dbTruncate(std::hypot(double(dx), double(dy)) / 2);
    addFigure(m_in.cellView->dbCreateCircle(m_points[0].shifted(dx / 2, dy / 2), radius, m_layer), "circle",
              IsPort::Always);
}

void Reader::keyDot(const Item& form)
{
    if (!readPoints(form, 1))
        return;
    m_placement.point = m_points[0];
    addFigure(m_in.cellView->dbCreateCircle(m_points[0], dotRadius, m_layer), "dot", IsPort::Always);
}

void Reader::keyArc(const Item& form)
{
    if (!readPoints(form, 3))
        return;
    const auto arc = arcThrough(m_points[0], m_points[1], m_points[2]);
    if (!arc)
        return addLine(m_points, "arc");
    // The arc keeps the points, which are on the file's grid; its centre and radius are rounded.
    const std::array through{m_points[0], m_points[1], m_points[2]};
    addFigure(m_in.cellView->dbCreateArc(through, arc->centre, arc->radius, arc->start, arc->span, m_layer),
              "arc", IsPort::Never);
}

void Reader::keyShape(const Item& form)
{
    for (const Item& argument : form.arguments()) {
        if (argument.is(Keyword::Curve))
            readCurve(argument, true);
        else
            parse(argument);
    }
}

/// A curve runs through points and arcs. The straight stretches between them become lines.
void Reader::readCurve(const Item& form, bool isClosed)
{
    std::vector<Point> run;
    const auto startOf = [](const Item& part) { return pointOf(part.is(Keyword::Arc) ? part[0] : part); };
    const auto runTo = [&](std::optional<Point> point) {
        if (point && (run.empty() || run.back() != *point))
            run.push_back(*point);
    };
    const auto endRun = [&] {
        if (run.size() > 1 && m_in.cellView)
            addLine(run, "path");
        run.clear();
    };

    for (const Item& part : form.arguments()) {
        runTo(startOf(part));
        if (part.is(Keyword::Arc)) {
            endRun();
            runTo(pointOf(part[2]));
        }
        parse(part);
    }
    if (isClosed)
        runTo(startOf(form[0]));
    endRun();
}

void Reader::keyAnnotate(const Item& form)
{
    // A bare string has no place to be shown at.
    parse(form.arguments(form[0].isForm() ? 0 : 1));
}

void Reader::keyKeywordDisplay(const Item& form)
{
    const std::string_view keyword = readName(form[0]).identifier;
    if (cppIsEqualNoCase(keyword, "cell"))
        drawDisplays(form, cellNameLabel);
    else if (cppIsEqualNoCase(keyword, "instance"))
        drawDisplays(form, instNameLabel);
    else
        drawDisplays(form, keyword);
}

/// Shows the name that `form` is or begins with.
void Reader::keyName(const Item& form)
{
    Name name = readName(form.is(Keyword::PropertyDisplay) ? form[0] : form);
    applyFileRename(name);
    drawDisplays(form, name.text);
}

/// A display that stands directly in a net shows the net's name.
void Reader::keyDisplay(const Item& form)
{
    if (m_in.net)
        drawDisplay(form, m_in.net->name());
}

/// Draws `text` for each display within `item`, which is a name or a string with the forms around it.
void Reader::drawDisplays(const Item& item, std::string_view text)
{
    for (const Item& argument : item.arguments()) {
        if (argument.is(Keyword::Display))
            drawDisplay(argument, text);
        else
            drawDisplays(argument, text);
    }
}

void Reader::drawDisplay(const Item& form, std::string_view text)
{
    if (!m_in.cellView)
        return;
    const std::string group = figureGroupName(form[0]);
    const auto textLayer = form[0].is(Keyword::FigureGroupOverride) ? textLayerOf(group) : std::nullopt;
    m_placement = {};
    parse(form.arguments(group.empty() ? 0 : 1));
    drawLabel(text, textLayer ? *textLayer : group.empty() ? m_layer : layerNamed(group));
}

void Reader::drawLabel(std::string_view text, int layer)
{
    cdb::label* label = m_in.cellView->dbCreateLabel(m_placement.point, text, m_placement.orient, textHeight,
                                                     m_placement.align, layer);
    if (label)
        label->setNameDisplay(true);
    else
        db::warn("Invalid layer for label %s: %d\n", std::string(text).c_str(), layer);
}

} // namespace io::edif
