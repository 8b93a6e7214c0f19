#pragma once

#include "libcdb/shapes.h"

namespace cdb {

/// One part of a multi-part path: a wire along the centre line or, when it has a length, a row of rectangles.
struct mppLayer {
    int width = 0;
    /// The length of each rectangle, and the gap between two.
    int length = 0;
    int space = 0;
    /// How far the part goes beyond the first and the last point.
    int begin = 0;
    int end = 0;
    int layer = -1;
    /// The begin offset that a template states for a subpath. It is kept for the editor, and not drawn.
    int beginOffset = 0;

    friend bool operator==(const mppLayer&, const mppLayer&) = default;
};

/// A template for multi-part paths, such as guard rings. A library owns it.
class mppRule {
public:
    explicit mppRule(std::string_view name) : m_name(name) {}
    const char* name() const { return m_name.c_str(); }

    std::vector<mppLayer> layers;

private:
    std::string m_name;
};

/// A centre line that draws the parts of a template. It lies on `Layer::MultiPartPaths`.
class mpp : public shape {
public:
    struct Part {
        std::vector<Point> outline;
        int layer;
    };

    PointSpan points() const { return pointsBehind(this); }
    const mppRule& rule() const { return *m_rule; }

    /// The outlines of the parts. Rectangles stand on multiples of `grid` along their row, when that is above
    /// 0.
    std::vector<Part> createPolygons(int grid) const;
    Rect bBox() const;

private:
    friend class cellView;
    mpp(int layer, const mppRule& rule) : shape(ObjKind::Mpp, layer), m_rule(&rule) {}

    const mppRule* m_rule;
};

} // namespace cdb
