// The shapes. A cell view creates them, in its own storage.
#pragma once

#include "libcdb/dbObj.h"
#include "libcdb/stroke.h"

#include <array>
#include <optional>

/// Where a label's origin lies in its text: 3 x horizontal + vertical.
enum class db_TextAlign : uint8_t {
    LeftTop,
    LeftCentre,
    LeftBottom,
    CentreTop,
    Centre,
    CentreBottom,
    RightTop,
    RightCentre,
    RightBottom,
};

/// Horizontal: 0 left, 1 centre, 2 right. Vertical: 0 top, 1 centre, 2 bottom.
constexpr db_TextAlign makeAlign(int horizontal, int vertical)
{
    return db_TextAlign(3 * horizontal + vertical);
}
constexpr int horizontalAlign(db_TextAlign align)
{
    return static_cast<int>(align) / 3;
}
constexpr int verticalAlign(db_TextAlign align)
{
    return static_cast<int>(align) % 3;
}

namespace cdb {

class net;

/// The purpose of a piece of special wiring.
enum class ShapeType : uint8_t {
    None,
    Ring,
    PadRing,
    BlockRing,
    Stripe,
    FollowPin,
    IoWire,
    CoreWire,
    BlockWire,
    BlockageWire,
    FillWire,
    DrcFill,
};

/// Anything drawn on a layer. It may belong to a net.
///
/// Most layouts have no nets, and most shapes of a routed design have one. So a shape that its view makes
/// while it has nets has room for its net in the eight bytes behind it and its points; the net of any other
/// shape is kept in a table apart.
class shape : public dbObj {
public:
    net* getNet() const { return m_netBehind ? *netBehind() : m_netApart ? netApart() : nullptr; }
    /// Moves the shape to `owner`, a net of the same cell view, or with null to none.
    void setNet(net* owner);

    /// Whether this is special wiring, such as a power grid, rather than routing.
    bool isSpecial() const { return m_special; }
    void setSpecial(bool special) { m_special = special; }

    ShapeType shapeType() const { return ShapeType(m_shapeType); }
    void setShapeType(ShapeType type) { m_shapeType = static_cast<uint8_t>(type); }
    /// The shape type as DEF spells it, or null for none.
    const char* getShapeStr() const;

protected:
    shape(ObjKind kind, int layer) : dbObj(kind, layer) {}

    /// The points of a shape that has any number of them lie right behind `self`, in the same allocation.
    template <class Self>
    static PointSpan pointsBehind(const Self* self)
    {
        return {reinterpret_cast<const Point*>(self + 1), self->m_numPoints};
    }
    /// The same points, to be changed in place.
    template <class Self>
    static std::span<Point> editablePointsBehind(Self* self)
    {
        return {reinterpret_cast<Point*>(self + 1), self->m_numPoints};
    }

private:
    friend class cellView;
    friend size_t recordBytes(const dbObj& object);

    net** netBehind() const
    {
        return reinterpret_cast<net**>(reinterpret_cast<std::byte*>(const_cast<shape*>(this)) +
                                       recordBytes(*this)) -
               1;
    }
    net* netApart() const;
    /// Sets the net that the shape names, without changing the nets' lists.
    void assignNet(net* owner);
    /// What an object in an arena does in place of its destructor.
    void release()
    {
        dropProps();
        if (m_netApart)
            assignNet(nullptr);
    }

    uint32_t m_numPoints = 0;
};

static_assert(sizeof(shape) == 8);

class rectangle : public shape {
public:
    const Rect& bBox() const { return m_box; }

private:
    friend class cellView;
    rectangle(int layer, const Rect& box) : shape(ObjKind::Rectangle, layer), m_box(box) {}

    Rect m_box;
};

/// The points of a polygon's outline. Those of a box are made when asked, and held here: an outline kept
/// beyond the expression that asked for it must be kept by value, not as a `PointSpan`.
class Outline {
public:
    using value_type = Point;
    using iterator = const Point*;
    using const_iterator = const Point*;

    explicit Outline(PointSpan stored) : m_stored(stored.data()), m_size(stored.size()) {}
    explicit Outline(const std::array<Point, 4>& corners) : m_corners(corners), m_size(corners.size()) {}

    const Point* data() const { return m_stored ? m_stored : m_corners.data(); }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const Point* begin() const { return data(); }
    const Point* end() const { return data() + m_size; }
    const Point& operator[](size_t index) const { return data()[index]; }
    const Point& front() const { return data()[0]; }
    const Point& back() const { return data()[m_size - 1]; }
    operator PointSpan() const { return {data(), m_size}; }

private:
    std::array<Point, 4> m_corners{};
    const Point* m_stored = nullptr;
    size_t m_size;
};

/// An area within an outline. The first point is not repeated at the end.
///
/// Most polygons of a layout are boxes, so a box of four points keeps only its first and third, and which way
/// it goes from the first.
class polygon : public shape {
public:
    Outline points() const
    {
        if (!m_isBox)
            return Outline(pointsBehind(this));
        const Point* corners = storedCorners();
        return Outline(boxCorners(corners[0], corners[1], m_turnsAlongY));
    }
    Rect bBox() const
    {
        if (!m_isBox)
            return Rect::around(pointsBehind(this));
        const Point* corners = storedCorners();
        return Rect::around(std::array{corners[0], corners[1]});
    }

private:
    friend class cellView;
    explicit polygon(int layer) : shape(ObjKind::Polygon, layer) {}

    /// The four corners of a box from its first, the one opposite, and whether its first side runs along Y.
    static std::array<Point, 4> boxCorners(Point first, Point opposite, bool alongY)
    {
        if (alongY)
            return {first, Point(first.x, opposite.y), opposite, Point(opposite.x, first.y)};
        return {first, Point(opposite.x, first.y), opposite, Point(first.x, opposite.y)};
    }
    const Point* storedCorners() const { return reinterpret_cast<const Point*>(this + 1); }
    /// The points that are stored, which a change of units moves.
    std::span<Point> storedPoints()
    {
        const std::span<Point> stored = editablePointsBehind(this);
        return m_isBox ? stored.first(2) : stored;
    }
};

/// An open run of points without width.
class line : public shape {
public:
    PointSpan points() const { return pointsBehind(this); }
    Rect bBox() const { return Rect::around(points()); }
    /// Whether `point` lies exactly on the line.
    bool contains(Point point) const;

private:
    friend class cellView;
    explicit line(int layer) : shape(ObjKind::Line, layer) {}
};

/// A wire: a centre line with a stroke.
class path : public shape {
public:
    PointSpan points() const { return pointsBehind(this); }
    const Stroke& stroke() const { return m_stroke; }
    int width() const { return m_stroke.width; }
    std::vector<Point> createPolygon() const { return m_stroke.outline(points()); }
    Rect bBox() const { return m_stroke.bBox(points()); }

protected:
    path(int layer, const Stroke& stroke, ObjKind kind = ObjKind::Path) : shape(kind, layer), m_stroke(stroke)
    {}

private:
    friend class cellView;

    Stroke m_stroke;
};

/// A path of two points along an axis. They keep the order in which they were given.
class segment : public path {
public:
    Point getFirstVertex() const { return points()[0]; }
    Point getLastVertex() const { return points()[1]; }

protected:
    using path::path;
};

class HSeg : public segment {
    friend class cellView;
    HSeg(int layer, const Stroke& stroke) : segment(layer, stroke, ObjKind::HSeg) {}
};

class VSeg : public segment {
    friend class cellView;
    VSeg(int layer, const Stroke& stroke) : segment(layer, stroke, ObjKind::VSeg) {}
};

static_assert(sizeof(HSeg) == sizeof(path) && sizeof(VSeg) == sizeof(path), "their points lie behind a path");

/// An ellipse or circle whose axes lie along the coordinate axes.
class ellipse : public shape {
public:
    /// The number of points that a curve is drawn with unless its creator says otherwise.
    static constexpr unsigned defaultPoints = 128;

    /// The centre.
    Point origin() const { return m_centre; }
    int xRadius() const { return m_xRadius; }
    int yRadius() const { return m_yRadius; }
    /// The number of points of the polygon that stands for it.
    unsigned numPoints() const { return m_resolution; }

    /// The point of the curve at an angle, counter-clockwise from the positive X axis.
    Point pointAt(double degrees) const;
    std::vector<Point> createPolygon() const;
    Rect bBox() const { return Rect(m_centre, m_centre).bias(m_xRadius, m_yRadius); }

protected:
    ellipse(int layer, Point centre, int xRadius, int yRadius, unsigned numPoints,
            ObjKind kind = ObjKind::Ellipse)
        : shape(kind, layer), m_centre(centre), m_xRadius(xRadius), m_yRadius(yRadius),
          m_resolution(numPoints)
    {}

private:
    friend class cellView;

    Point m_centre;
    int m_xRadius;
    int m_yRadius;
    unsigned m_resolution;
};

/// A piece of an ellipse's curve, without width.
class arc : public ellipse {
public:
    /// In degrees. The span is signed: positive runs counter-clockwise.
    double startAngle() const { return m_start; }
    double spanAngle() const { return m_span; }

    /// The open run of points from the start over the span.
    std::vector<Point> createPolygon() const;
    Rect bBox() const { return Rect::around(createPolygon()); }

    /// Its start, a point on it and its end, where it was made through them. Its centre and radius are
    /// rounded to whole units, so the points of its curve at its angles may lie a unit or two away from
    /// these.
    const std::optional<std::array<Point, 3>>& drawnThrough() const { return m_through; }

private:
    friend class cellView;
    arc(int layer, Point centre, int xRadius, int yRadius, double start, double span,
        const std::optional<std::array<Point, 3>>& through = std::nullopt)
        : ellipse(layer, centre, xRadius, yRadius, defaultPoints, ObjKind::Arc), m_start(start), m_span(span),
          m_through(through)
    {}

    double m_start;
    double m_span;
    std::optional<std::array<Point, 3>> m_through;
};

/// A text. Its box is its origin.
class label : public shape {
public:
    const char* theLabel() const { return m_text; }
    Point origin() const { return m_origin; }
    orient_t orient() const { return m_orient; }
    /// In user units.
    double height() const { return m_height; }
    db_TextAlign align() const { return m_align; }
    Rect bBox() const { return {m_origin, m_origin}; }

    /// Whether the text shows the name of something, rather than standing for itself.
    bool isNameDisplay() const { return m_nameDisplay; }
    void setNameDisplay(bool isName) { m_nameDisplay = isName; }

private:
    friend class cellView;
    label(int layer, Point origin, const char* text, orient_t orient, double height, db_TextAlign align)
        : shape(ObjKind::Label, layer), m_text(text), m_origin(origin), m_height(height), m_orient(orient),
          m_align(align)
    {}

    const char* m_text;
    Point m_origin;
    double m_height;
    orient_t m_orient;
    db_TextAlign m_align;
    bool m_nameDisplay = false;
};

} // namespace cdb
