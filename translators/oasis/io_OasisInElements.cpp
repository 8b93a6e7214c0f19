// The elements of a cell.
#include "liboasis/oaInput.h"
#include "translators/oasis/oasisReaderState.h"

#include <cmath>
#include <cstring>

namespace {

/// The most rows or columns that an array of the database has.
constexpr uint64_t largestCount = UINT16_MAX;

/// An angle that is no multiple of 90 degrees is rounded toward zero to one, with a warning.
orient_t getOrient(double angle, bool flip, const char* cellName)
{
    // Nearly every placement has a whole number of quarter turns, below a full turn.
    if (angle >= 0 && angle < 360) {
        // The cast drops the fraction, so 270 gives 3 and returns at once, while 100 gives 1,
        // fails the comparison with 90 and goes on to the warning below.
        const int turns = static_cast<int>(angle / 90);
        if (angle == 90 * turns)
            return makeOrient(turns, flip);
    }
    // The remainder keeps the sign of the angle: 450 gives 1 turn, -90 gives -1, and 135 gives 1
    // after dropping half a turn.
    const int turns = dbRound(std::trunc(std::fmod(angle, 360) / 90));
    if (std::fmod(angle, 90) != 0)
        db::warnNoPrompt("Unsupported rotation %3.3f for inst %s\n", angle, cellName);
    return makeOrient(turns, flip);
}

// Converts to int, dropping a fraction, or refuses a value that does not fit. Some callers ignore
// the result and want the check alone.
int inRange(double value)
{
    if (!dbFits(value))
        oaThrowOutOfRange();
    return static_cast<int>(value);
}

cdb::PathStyle styleOf(int halfWidth, int startExtension, int endExtension)
{
    // A path of half width 0 without extensions would pass the square test as well; testing this
    // first makes it Flush.
    if (startExtension == 0 && endExtension == 0)
        return cdb::PathStyle::Flush;
    const bool isSquare = startExtension == halfWidth && endExtension == halfWidth;
    return isSquare ? cdb::PathStyle::HalfWidth : cdb::PathStyle::Explicit;
}

} // namespace

// Takes 64 bits because callers pass sums, such as a coordinate plus its offset, that may not fit
// in 32.
inline int io_OasisIn::scaled(int64_t value) const
{
    // Most files come in the library's units.
    if (m_scale == 1)
        return oaCoordinate(value);
    // The check must come before the conversion to int; inRange serves only for that here, and
    // dbTruncate gives the result.
    const double product = static_cast<double>(value) * m_scale;
    inRange(product);
    return dbTruncate(product);
}

inline cdb::Point io_OasisIn::placed(int64_t x, int64_t y) const
{
    // The offset is added before the scale applies: with offset 100 and scale 2, an x of 50 lands
    // at 300.
    return {scaled(x + m_offset.x), scaled(y + m_offset.y)};
}

/// A side may be longer than any coordinate is large.
inline double io_OasisIn::scaledSide(uint32_t size) const
{
    if (m_scale == 1)
        return size;
    const double product = size * m_scale;
    // The result stays a double because a side can exceed an int and still be valid: a rectangle
    // from -2000000000 with width 4000000000 has both edges in range. The caller checks the far
    // edge.
    return dbFits(product) ? dbTruncate(product) : std::trunc(product);
}

/// The result holds until the next call.
cdb::PointSpan io_OasisIn::placed(size_t count, const int32_t* xs, const int32_t* ys)
{
    // This buffer is shared with createPolygon, which refills it too, so a span into it must be
    // used up before either runs again.
    std::vector<cdb::Point>& points = m_state->points;
    points.resize(count);
    // Without scale and offset the file's 32-bit coordinates are taken as they are, so this loop
    // needs no range check.
    if (m_scale == 1 && m_offset == oaPoint{}) {
        for (size_t i = 0; i < count; ++i)
            points[i] = {xs[i], ys[i]};
    } else {
        for (size_t i = 0; i < count; ++i)
            points[i] = placed(xs[i], ys[i]);
    }
    return points;
}

// The pair is empty before the first lookup and then equals no layer and datatype, so the first
// shape goes to findLayer.
inline int io_OasisIn::layerOf(uint32_t layer, uint32_t datatype)
{
    // Shapes come in runs of one layer.
    if (m_state->pair == std::pair(layer, datatype))
        return m_state->layer;
    return findLayer(layer, datatype);
}

int io_OasisIn::findLayer(uint32_t layer, uint32_t datatype)
{
    State& state = *m_state;
    // Only the low 16 bits take part in the lookup, so layer 65537 is read as layer 1.
    if (std::max(layer, datatype) > UINT16_MAX) {
        state.layerWarnings([&] {
            db::warnNoPrompt("Layer %u datatype %u is read as layer %u datatype %u\n", layer, datatype,
                             uint16_t(layer), uint16_t(datatype));
        });
    }
    // The numbers are kept as the file has them, not cut to 16 bits, because layerOf compares them
    // with the next shape's and reportSkipped prints them.
    state.pair = {layer, datatype};
    // The technology's pairs are signed, so layer 40000 is looked up as -25536, which has the same
    // 16 bits.
    return state.layer = state.view->lib()->tech()->getLayerNum({int16_t(layer), int16_t(datatype)}, true);
}

inline void io_OasisIn::created(cdb::shape* shape)
{
    // Null is stored as well, so that a property after a skipped shape does not go to the shape
    // before it.
    m_state->lastObject = shape;
    if (!shape)
        reportSkipped();
}

void io_OasisIn::reportSkipped()
{
    // The pair must be set by now. It is, because each caller of created looks up the layer while
    // building the shape's arguments.
    m_state->layerErrors([this] {
        db::error("No layer available for OASIS layer %u datatype %u, shape skipped in cell %s\n",
                  m_state->pair->first, m_state->pair->second, m_state->view->cellName());
    });
}

void io_OasisIn::oaPlaceCell(const char* name, int32_t x, int32_t y, bool flip, double angle,
                             double magnification)
{
    State& state = *m_state;
    if (!state.view)
        return;
    State::Placement& last = state.placement;
    // Names are compared as the file spells them, which saves the lookup in cellNamed. A null
    // instance means that there is nothing to copy, and the placement takes the full path.
    if (last.instance && flip == last.flip && angle == last.angle && magnification == 1 &&
        std::strcmp(name, last.name.c_str()) == 0) {
        state.lastObject = last.instance =
            state.view->dbCreateInst(*last.instance, placed(x, y), last.instance->orient(), 1);
        return;
    }
    const std::string& cell = cellNamed(name);
    if (magnification != 1)
        db::warnNoPrompt("Magnification %f for cell %s\n", magnification, cell.c_str());
    const orient_t orient = getOrient(angle, flip, cell.c_str());
    cdb::inst* instance =
        state.view->dbCreateInst(state.cells.masterOf(cell, "inst"), placed(x, y), orient, magnification);
    state.lastObject = instance;
    // The copies of a repetition come with one name, flip and angle, and those after the first are made like
    // it; but not where each copy has a message: of a magnification, an angle between quarter turns, or the
    // missing library of a mapped cell.
    const bool isQuiet = magnification == 1 && std::fmod(angle, 90) == 0 && !state.cells.isMapped(cell);
    // An empty record has a null instance, so the next placement takes the full path and gives its
    // messages again.
    last = isQuiet ? State::Placement{name, flip, angle, instance} : State::Placement{};
}

void io_OasisIn::oaPlaceArray(const char* name, int32_t x, int32_t y, uint32_t columns, uint32_t rows,
                              int32_t columnPitch, int32_t rowPitch, bool flip, double angle,
                              double magnification)
{
    if (!m_state->view)
        return;
    const std::string& cell = cellNamed(name);
    if (magnification != 1)
        db::warnNoPrompt("Magnification %f for cell %s!\n", magnification, cell.c_str());
    const orient_t orient = getOrient(angle, flip, cell.c_str());
    const cdb::MasterName master = m_state->cells.masterOf(cell, "array");

    const cdb::Point origin = placed(x, y);
    // Pitches are distances, so they get the scale but no offset. Each is cut to a whole number
    // before it is multiplied: a pitch of 15 at scale 0.5 becomes 7, and column 10 stands 70 from
    // the origin, not 75.
    cdb::Grid grid{.rowPitch = scaled(rowPitch), .columnPitch = scaled(columnPitch)};
    // The products are formed as doubles because a count times a pitch can far exceed an int;
    // inRange then refuses what does not fit.
    const auto originOf = [&](uint64_t row, uint64_t column) {
        return cdb::Point(inRange(origin.x + double(column) * grid.columnPitch),
                          inRange(origin.y + double(row) * grid.rowPitch));
    };
    // The last element must be in range too.
    originOf(rows - 1, columns - 1);
    // An array too large for the database becomes several: 70000 columns give one of 65535 and one
    // of 4465 that starts at column 65535. The 64-bit counters cannot wrap when the step is added
    // near the 32-bit limit.
    for (uint64_t row = 0; row < rows; row += largestCount) {
        for (uint64_t column = 0; column < columns; column += largestCount) {
            grid.rows = static_cast<uint16_t>(std::min(rows - row, largestCount));
            grid.columns = static_cast<uint16_t>(std::min(columns - column, largestCount));
            m_state->lastObject =
                m_state->view->dbCreateArray(master, originOf(row, column), orient, magnification, grid);
        }
    }
}

void io_OasisIn::oaText(const char* text, uint32_t layer, uint32_t datatype, int32_t x, int32_t y)
{
    if (m_state->view) {
        // The file's callback brings just the string, layer and position, so orientation,
        // magnitude and alignment are the same for each label.
        created(m_state->view->dbCreateLabel(placed(x, y), inCase(text), R0, 1.0, db_TextAlign::Centre,
                                             layerOf(layer, datatype)));
    }
}

void io_OasisIn::oaRectangle(uint32_t layer, uint32_t datatype, int32_t x, int32_t y, uint32_t width,
                             uint32_t height)
{
    if (!m_state->view)
        return;
    const double w = scaledSide(width);
    const double h = scaledSide(height);
    // The sides are tested after scaling, so a width of 1 at scale 0.5 is reported as zero. The
    // rectangle is still created.
    if (m_reportDubious && (w == 0 || h == 0)) {
        db::warnNoPrompt("Rectangle with zero width/height (%.0f/%.0f) on layer %u in cell %s at (%d %d)\n",
                         w, h, layer, m_state->view->cellName(), x, y);
    }
    const cdb::Point corner = placed(x, y);
    // The far corner is the placed corner plus the scaled sides, not a placed point of its own, so
    // equal rectangles stay equal wherever they stand. At scale 0.5, x 1 and width 3 give the
    // edges 0 and 1, though 4 alone would be placed at 2.
    const cdb::Rect box(corner, {inRange(corner.x + w), inRange(corner.y + h)});
    created(m_state->view->dbCreateRect(box, layerOf(layer, datatype)));
}

void io_OasisIn::oaPolygon(uint32_t layer, uint32_t datatype, size_t count, const int32_t* xs,
                           const int32_t* ys)
{
    if (!m_state->view)
        return;
    const cdb::PointSpan points = placed(count, xs, ys);
    // This only reports; the polygon is still handed to the database.
    if (m_reportDubious && count < 3) {
        db::warnNoPrompt("Polygon with %zu points on layer %u in cell %s at (%d %d)\n", count, layer,
                         m_state->view->cellName(), points[0].x, points[0].y);
    }
    created(m_state->view->dbCreatePolygon(points, layerOf(layer, datatype)));
}

void io_OasisIn::oaPath(uint32_t layer, uint32_t datatype, uint32_t halfWidth, int32_t startExtension,
                        int32_t endExtension, size_t count, const int32_t* xs, const int32_t* ys)
{
    if (!m_state->view)
        return;
    const cdb::PointSpan points = placed(count, xs, ys);
    // Points are compared after scaling, so two that differ in the file can coincide here, as 0
    // and 1 do at scale 0.5.
    if (m_reportDubious && count < 2) {
        db::warnNoPrompt("Path with %zu points found on layer %u in %s at (%d %d)\n", count, layer,
                         m_state->view->cellName(), points[0].x, points[0].y);
    } else if (m_reportDubious && count == 2 && points[0] == points[1]) {
        db::warnNoPrompt("Path with 2 colinear vertices at (%d %d) on layer %u in cell %s\n", points[0].x,
                         points[0].y, layer, m_state->view->cellName());
    }
    // The half width is scaled and then doubled, so the width is even: a half width of 3 at scale
    // 0.5 becomes 1, and the path is 2 wide. Extensions equal to it in the file stay equal, which
    // styleOf relies on.
    const int half = scaled(halfWidth);
    const int start = scaled(startExtension);
    const int end = scaled(endExtension);
    const cdb::Stroke stroke{inRange(2.0 * half), styleOf(half, start, end), start, end};
    created(io::createPath(*m_state->view, points, layerOf(layer, datatype), stroke, m_pathConv));
}

void io_OasisIn::checkSides(const char* kind, uint32_t layer, uint32_t width, uint32_t height) const
{
    // Unlike the rectangle's test, this one looks at the sizes in the file, before scaling.
    if (m_reportDubious && (width == 0 || height == 0)) {
        db::warnNoPrompt("%s with zero width/height (%u/%u) on layer %u in cell %s\n", kind, width, height,
                         layer, m_state->view->cellName());
    }
}

void io_OasisIn::createPolygon(uint32_t layer, uint32_t datatype, oaPoint origin,
                               std::span<const oaPoint> corners)
{
    // The corners must not lie in this buffer, which is emptied first. Each is added to the origin
    // before scaling, so it is rounded once.
    m_state->points.clear();
    for (const oaPoint corner : corners)
        m_state->points.push_back(placed(origin.x + corner.x, origin.y + corner.y));
    created(m_state->view->dbCreatePolygon(m_state->points, layerOf(layer, datatype)));
}

void io_OasisIn::oaTrapezoid(uint32_t layer, uint32_t datatype, int32_t x, int32_t y, uint32_t width,
                             uint32_t height, int32_t deltaA, int32_t deltaB, bool vertical)
{
    if (!m_state->view)
        return;
    checkSides("Trapezoid", layer, width, height);
    // A delta moves one end of its slanted side into the box; its sign says which.
    const auto inset = [](int64_t delta) { return std::max<int64_t>(delta, 0); };
    // In 64 bits the smallest delta can be negated and a width above the int range can be used
    // without overflow.
    const int64_t a = deltaA;
    const int64_t b = deltaB;
    const int64_t w = width;
    const int64_t h = height;
    // With width 100, height 20, deltas 10 and -5, the corners are (0,0), (100,0), (95,20) and
    // (10,20): a positive A cuts the top left, a negative B the top right.
    const oaPoint lying[] = {{inset(-a), 0}, {w - inset(b), 0}, {w - inset(-b), h}, {inset(a), h}};
    // With width 20, height 100 and the same deltas, the left side runs from 10 to 95 and the
    // right side from 0 to 100.
    const oaPoint upright[] = {{0, inset(a)}, {w, inset(-a)}, {w, h - inset(b)}, {0, h - inset(-b)}};
    createPolygon(layer, datatype, {x, y}, vertical ? upright : lying);
}

void io_OasisIn::oaCTrapezoid(uint32_t layer, uint32_t datatype, int32_t x, int32_t y, uint32_t width,
                              uint32_t height, uint32_t type)
{
    if (!m_state->view)
        return;
    checkSides("CTrapezoid", layer, width, height);
    const std::vector<oaPoint> corners = oaCTrapezoidCorners(type, width, height);
    // An empty list means that the type gives no outline. Nothing is created then, and the last
    // object is cleared so that a following property finds no earlier shape.
    if (!corners.empty())
        return createPolygon(layer, datatype, {x, y}, corners);
    db::warnNoPrompt("Invalid CTrapezoid type %u!\n", type);
    m_state->lastObject = nullptr;
}

void io_OasisIn::oaCircle(uint32_t layer, uint32_t datatype, int32_t x, int32_t y, uint32_t radius)
{
    if (!m_state->view)
        return;
    const cdb::Point centre = placed(x, y);
    // A centre at x -2147483000 with radius 1000 is refused below, although both numbers fit by
    // themselves. The sum uses doubles, where neither the absolute value nor the addition can
    // overflow.
    const int size = scaled(radius);
    // The outline must be in range too.
    inRange(std::max(std::abs(double(centre.x)), std::abs(double(centre.y))) + size);
    created(m_state->view->dbCreateCircle(centre, size, layerOf(layer, datatype)));
}
