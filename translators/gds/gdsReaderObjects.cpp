// What becomes of an element at its ENDEL record.
#include "translators/gds/gdsReader.h"

#include "libcpp/cpp_exception.h"

#include <cmath>

namespace io::gds {
namespace {

const char* vertexWord(size_t count)
{
    return count == 1 ? "vertex" : "vertices";
}

void dropClosingPoint(std::vector<cdb::Point>& points)
{
    // An outline of a single point equals its own front and back, so the size test keeps that
    // point. At most one closing point goes.
    if (points.size() > 1 && points.back() == points.front())
        points.pop_back();
}

/// One direction of an AREF: from its origin to the place after its last element.
struct Span {
    // The ends are widened to 64 bits before the subtraction, as two 32-bit coordinates can lie
    // further apart than an int holds.
    Span(cdb::Point origin, cdb::Point end, uint16_t count)
        : dx(int64_t(end.x) - origin.x), dy(int64_t(end.y) - origin.y), count(count)
    {}

    bool isSlanted() const { return dx != 0 && dy != 0; }

    /// The distance between two elements, with the sign of `direction`.
    int64_t pitch(int64_t direction) const
    {
        // A slanted span counts with its whole length, as if it were laid straight. The cast and
        // the division both cut off fractions: a span of 100 with 3 elements gives a pitch of 33.
        // `count` must not be zero, which gdsEndElem() sees to.
        const auto length = static_cast<int64_t>(std::hypot(double(dx), double(dy)));
        return (direction < 0 ? -length : length) / count;
    }

    /// How far the last element is from the first, given `dx` or `dy`.
    double reach(int64_t delta) const { return double(delta) * (count - 1) / count; }

    int64_t dx;
    int64_t dy;
    uint16_t count;
};

/// Whether the span that should run along x runs along y, or the other one along x.
bool liesCrosswise(const Span& alongX, const Span& alongY)
{
    // A zero span of a single column or row says nothing about direction, so alone it does not
    // count as crosswise. It does when the other span runs along its axis, or when several
    // elements should have been spread over it.
    return (alongX.dx == 0 && (alongY.dx != 0 || alongX.count > 1)) ||
           (alongY.dy == 0 && (alongX.dy != 0 || alongY.count > 1));
}

/// Whether the last element of `grid` is where the spans put it.
bool endsAlike(const cdb::Grid& grid, const Span& a, const Span& b)
{
    // Both spans are added, since either may contribute to either axis. With 3 columns over 100
    // the spans put the last one at 66.67 and a pitch of 33 puts it at 66; the difference of 0.67
    // exceeds half a unit, so the grid does not match.
    const double dx = a.reach(a.dx) + b.reach(b.dx) - double(grid.columnPitch) * (grid.columns - 1);
    const double dy = a.reach(a.dy) + b.reach(b.dy) - double(grid.rowPitch) * (grid.rows - 1);
    return std::abs(dx) < 0.5 && std::abs(dy) < 0.5;
}

} // namespace

// The checks run before createObject(), whose helpers index `points` and divide by the counts
// without looking again. An element that fails one is reported and dropped, and reading goes on.
void Reader::gdsEndElem()
{
    if (m_ignoresStructure)
        return;
    if (!m_view)
        return db::error("Failed to create element %d as no current cell!\n", int(m_element.kind));
    if (const char* missing = missingRecord()) {
        return m_records.report(
            cppFormat("%s without %s skipped in cell %s", m_element.name(), missing, m_view->cellName()));
    }
    // A COLROW record that is present can still hold zeros, and colRows() asserts that both counts
    // are above zero before Span divides by them.
    if (m_element.kind == ElementKind::Aref && (m_element.columns == 0 || m_element.rows == 0)) {
        return m_records.report(cppFormat("AREF of %u columns and %u rows skipped in cell %s",
                                          m_element.columns, m_element.rows, m_view->cellName()));
    }
    // Null means that the element was filtered out or could not be made, so its properties have
    // nothing to attach to.
    if (cdb::dbObj* object = createObject()) {
        for (const auto& [attribute, value] : m_element.properties)
            m_options.attributes.apply(*m_view, *object, attribute, value);
    }
}

// Gives the name of the first thing that the element lacks, for the message in gdsEndElem(), or
// null when it is complete. An element that passes has at least one point, except for a path, and
// an AREF has three.
const char* Reader::missingRecord() const
{
    const ElementKind kind = m_element.kind;
    // A path without points has a message of its own.
    if (kind == ElementKind::Path ? !m_element.has(Record::XY) : m_element.points.empty())
        return "XY";
    // Only the presence of STRING counts, so a text with an empty string passes. A reference with
    // an empty name, in contrast, is treated as one without SNAME.
    if (kind == ElementKind::Text && !m_element.has(Record::String))
        return "STRING";
    if ((kind == ElementKind::Sref || kind == ElementKind::Aref) && m_element.text.empty())
        return "SNAME";
    if (kind == ElementKind::Aref && !m_element.has(Record::ColRow))
        return "COLROW";
    return kind == ElementKind::Aref && m_element.points.size() < 3 ? "three points" : nullptr;
}

// Sets `m_layer` for the create functions and tells whether the shape is wanted at all. When
// layers may be created, the answer is true even if the lookup gave a negative number: the
// creation is still tried, and created() reports a null result.
bool Reader::resolveLayer()
{
    const cdb::GdsPair pair = m_element.pair();
    // Shapes on other pairs are left out without a message, as this is what the option asks for.
    if (m_options.layerInput == gdsLayerInput::OneLayer && pair != m_options.onlyLayer)
        return false;
    const bool creates = m_options.layerInput != gdsLayerInput::ExistingLayers;
    cdb::techFile* tech = m_view->lib()->tech();
    // Layer numbers belong to one technology, so the remembered ones are dropped as soon as the
    // current view's library has another.
    if (tech != m_foundIn) {
        m_foundLayers = {};
        m_foundIn = tech;
    }
    // Each pair has one place, so that a pair is found by one comparison.
    FoundLayer& found =
        m_foundLayers[(uint16_t(pair.layer) * 7u + uint16_t(pair.datatype)) % m_foundLayers.size()];
    // Different pairs can share a place: layer 1 datatype 0 and layer 0 datatype 7 both come to 7
    // before the remainder is taken. The whole pair is therefore compared, and the later one takes
    // over the place.
    if (found.pair == pair && found.layer >= 0) {
        m_layer = found.layer;
        return true;
    }
    // Only a layer that was found is remembered, so a pair without one is looked up again at its
    // next shape.
    m_layer = tech->getLayerNum(pair, creates);
    if (m_layer >= 0)
        found = {pair, m_layer};
    return creates || m_layer >= 0;
}

// The four kinds of shape need resolveLayer() to come first, because their create functions read
// `m_layer`. References have no layer and bypass it.
cdb::dbObj* Reader::createObject()
{
    switch (m_element.kind) {
    case ElementKind::Boundary:
        return resolveLayer() ? createBoundary() : nullptr;
    case ElementKind::Box:
        return resolveLayer() ? createBox() : nullptr;
    case ElementKind::Path:
        return resolveLayer() ? createPath() : nullptr;
    case ElementKind::Text:
        return resolveLayer() ? createText() : nullptr;
    case ElementKind::Sref:
    case ElementKind::Aref:
        break;
    }
    return createReference();
}

// Every create function for a shape returns through here, so that a null from the database is
// reported in one place. The object itself is passed on unchanged.
cdb::shape* Reader::created(cdb::shape* object)
{
    if (!object) {
        m_layerErrors([this] {
            db::error("No layer available for GDS layer %d datatype %d, shape skipped in cell %s\n",
                      m_element.pair().layer, m_element.pair().datatype, m_view->cellName());
        });
    }
    return object;
}

// Looks for coordinates at the very ends of the int range. The search goes on after a hit, so each
// bad vertex gets its own warning.
bool Reader::hasBadVertex(const char* shape, const char* vertices) const
{
    // Most outlines lie well within the range, which the element has seen as it read them.
    if (m_element.isNear())
        return false;
    bool found = false;
    for (const cdb::Point point : m_element.points) {
        if (std::min(point.x, point.y) == INT_MIN || std::max(point.x, point.y) == INT_MAX) {
            db::warnNoPrompt("Skipping %s with %zu %s with bad vertex (%d %d) on layer %s in cell %s\n",
                             shape, m_element.points.size(), vertices, point.x, point.y, layerName(),
                             m_view->cellName());
            found = true;
        }
    }
    return found;
}

// Only the message depends on `check`; the vertex is deleted either way. A box is called a
// boundary here, since only paths are told apart.
void Reader::reportVertex(cdb::Point vertex, size_t count)
{
    if (!m_options.check)
        return;
    m_cleanUpWarnings([&] {
        const bool isPath = m_element.kind == ElementKind::Path;
        db::warnNoPrompt(
            "Colinear vertex %sdeleted at (%d %d) for %s with %zu vertices on layer %s in cell %s\n",
            isPath ? "or path backtrack " : "", vertex.x, vertex.y, isPath ? "path" : "boundary", count,
            layerName(), m_view->cellName());
    });
}

cdb::shape* Reader::createBoundary()
{
    std::vector<cdb::Point>& points = m_element.points;
    dropClosingPoint(points);
    // This precedes compressPoly(), which changes the points in place, so the warning shows the
    // vertices as the file gave them, less the closing point.
    if (m_options.check && hasBadVertex("boundary", "vertices"))
        return nullptr;
    compressPoly(points, m_reportVertex);
    // The size is tested after the compression, so an outline that lost vertices there is judged
    // by what is left of it.
    if (m_options.check && points.size() < 3) {
        db::warnNoPrompt("Skipping boundary with %zu vertices on layer %s in cell %s\n", points.size(),
                         layerName(), m_view->cellName());
        db::warnNoPrompt("1st vertex is at (%d %d)\n", points[0].x, points[0].y);
        return nullptr;
    }
    return created(m_view->dbCreatePolygon(points, m_layer));
}

cdb::shape* Reader::createBox()
{
    std::vector<cdb::Point>& points = m_element.points;
    dropClosingPoint(points);
    compressPoly(points, m_reportVertex);
    if (m_options.check && points.size() < 3) {
        db::warnNoPrompt("Skipping box with %zu %s on layer %d in cell %s\n", points.size(),
                         vertexWord(points.size()), m_layer, m_view->cellName());
        return nullptr;
    }
    return created(m_view->dbCreatePolygon(points, m_layer));
}

cdb::shape* Reader::createPath()
{
    std::vector<cdb::Point>& points = m_element.points;
    if (m_options.check && hasBadVertex("path", vertexWord(points.size())))
        return nullptr;
    compressPath(points, m_reportVertex);
    // missingRecord() lets a path with an empty XY record through, so it has to be caught here,
    // whatever `check` says, before `points[0]` is read below.
    if (points.empty()) {
        db::warnNoPrompt("Skipping path with 0 vertices on layer %s in cell %s\n", layerName(),
                         m_view->cellName());
        return nullptr;
    }
    // Paths of one point, or of two equal ones, are only warned about and still created.
    if (m_options.check && points.size() == 1) {
        db::warnNoPrompt("Path with 1 vertex at (%d %d) on layer %s in cell %s\n", points[0].x, points[0].y,
                         layerName(), m_view->cellName());
    } else if (m_options.check && points.size() == 2 && points[0] == points[1]) {
        db::warnNoPrompt("Path with 2 colinear vertices at (%d %d) on layer %d in cell %s\n", points[0].x,
                         points[0].y, m_layer, m_view->cellName());
    }

    cdb::Stroke& stroke = m_element.stroke;
    // For the other styles the extensions follow from width and style, and replace whatever the
    // element held. Explicit keeps its own.
    if (stroke.style != cdb::PathStyle::Explicit)
        std::tie(stroke.beginExt, stroke.endExt) = cdb::Stroke{stroke.width, stroke.style}.reach();
    return created(io::createPath(*m_view, points, m_layer, stroke, m_options.pathConv));
}

cdb::shape* Reader::createText()
{
    if (m_element.hasUnknownJustification) {
        m_justificationWarnings([this] {
            db::warnNoPrompt("Text %s in cell %s has a justification of 3, which is read as 0\n",
                             m_element.text.c_str(), m_view->cellName());
        });
    }
    return created(m_view->dbCreateLabel(m_element.points[0], m_element.text, m_element.orient(),
                                         m_options.scale * m_element.magnification, m_element.align,
                                         m_layer));
}

// A further SREF to a structure that was placed before copies the earlier instance and so avoids
// the search for its master. An AREF always looks its master up.
cdb::inst* Reader::createReference()
{
    const cdb::Point origin = m_element.points[0];
    const orient_t orient = m_element.orient();
    const double magnification = m_element.magnification;
    if (m_element.kind == ElementKind::Sref && m_element.placedBefore) {
        Placed& placed = *m_element.placedBefore;
        // The newest instance becomes the model for the next placement of the structure.
        return placed.sref = m_view->dbCreateInst(*placed.sref, origin, orient, magnification);
    }
    const cdb::MasterName master = m_cells.masterOf(m_element.text, "sref");
    if (m_element.kind == ElementKind::Aref)
        return m_view->dbCreateArray(master, origin, orient, magnification, colRows());
    cdb::inst* sref = m_view->dbCreateInst(master, origin, orient, magnification);
    // The library of a mapped structure may be missing, which each of its placements reports.
    if (!m_cells.isMapped(m_element.text))
        m_placed.insert_or_assign(m_element.structureInFile, Placed{m_element.text, sref});
    return sref;
}

// Turns the three points of an AREF into counts and pitches along x and y. The first point is the
// origin, the second ends the column span and the third ends the row span.
cdb::Grid Reader::colRows() const
{
    cppAssert(m_element.rows > 0, "m_numRows > 0");
    cppAssert(m_element.columns > 0, "m_numCols > 0");
    const char* name = m_element.text.c_str();
    const Span columns(m_element.points[0], m_element.points[1], m_element.columns);
    const Span rows(m_element.points[0], m_element.points[2], m_element.rows);
    // The message does not stop the array. Unless the spans lie crosswise, a column span of (300,
    // 400) with 5 columns has a length of 500 and gives a pitch of 100.
    if (columns.isSlanted())
        db::errorNoPrompt("Non-orthogonal column spacing ignored for array %s in cell %s.\n", name,
                          m_view->cellName());
    if (rows.isSlanted())
        db::errorNoPrompt("Non-orthogonal row spacing ignored for array %s in cell %s.\n", name,
                          m_view->cellName());

    // The spans of most files turn with the array, but nothing says that they must.
    const bool isTurned = quarterTurns(m_element.orient()) % 2 != 0;
    // After a quarter turn the columns advance along y, so the two spans change roles. From here
    // on `x` and `y` name the axis that a span is expected to follow.
    const Span& x = isTurned ? rows : columns;
    const Span& y = isTurned ? columns : rows;
    // A span of one element can be almost 2^32 long, more than an int holds, so the pitch passes
    // through inRange() before the cast.
    const auto fit = [this](int64_t pitch) { return static_cast<int>(inRange(double(pitch))); };
    // When the spans lie crosswise, the counts change places together with the pitches. Upright, 4
    // columns over (400, 0) and 2 rows over (0, -100) give pitches of 100 and -50. Crosswise, 4
    // columns over (0, 400) and 2 rows over (200, 0) become 4 rows and 2 columns, both with a
    // pitch of 100.
    const cdb::Grid grid = liesCrosswise(x, y)
                               ? cdb::Grid{x.count, y.count, fit(x.dy / x.count), fit(y.dx / y.count)}
                               : cdb::Grid{y.count, x.count, fit(y.pitch(y.dy)), fit(x.pitch(x.dx))};
    // A slanted span could hardly match the grid and has had its message above, so only straight
    // ones are compared.
    if (!x.isSlanted() && !y.isSlanted() && !endsAlike(grid, x, y))
        db::warnNoPrompt("Spacing of array %s in cell %s is no grid of whole units, elements moved.\n", name,
                         m_view->cellName());
    return grid;
}

} // namespace io::gds
