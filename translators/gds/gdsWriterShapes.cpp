// Shapes as BOUNDARY, PATH and TEXT elements.
#include "translators/gds/gdsWriter.h"

#include "libcpp/cpp_exception.h"
#include "libgeom/geom_Boolean.h"
#include "translators/gds/gdsPieces.h"

namespace io::gds {
namespace {

using cdb::PathStyle;

/// A boundary repeats its first point.
constexpr size_t maxOutlinePoints = maxPoints - 1;

/// Older tools refuse shapes with more vertices than these.
constexpr size_t traditionalPathLimit = 200;
// A polygon of 600 points is written without a word and one of 601 with a warning. For that reason
// ShapeEncoder::encodeQuietly also stops at this limit and leaves the larger ones to writePolygon.
constexpr size_t traditionalPolygonLimit = 600;

// Keeps the trapezoids of a partition, so that an area is partitioned once and its result written
// for each stream pair.
struct gdsTrapReporter final : geom_PartitionReporter {
    void report(cdb::PointSpan outline, bool isHole) override
    {
        if (!isHole && outline.size() >= 4)
            trapezoids.push_back({outline[0], outline[1], outline[2], outline[3]});
    }

    std::vector<std::array<cdb::Point, 4>> trapezoids;
};

/// The stroke with a style that is a path type, and with the extensions that it comes to. A half-width wire
/// may hold extensions of 0 for the implied ones, and readers take the extensions that a file gives.
cdb::Stroke streamStroke(cdb::Stroke stroke)
{
    // Done before reach() is asked, which therefore answers for the style that is written.
    if (stroke.hasExplicitEnds())
        stroke.style = PathStyle::Explicit;
    // paths() writes these two for the styles HalfWidth and Explicit only; for other styles they
    // have no effect on the file.
    std::tie(stroke.beginExt, stroke.endExt) = stroke.reach();
    return stroke;
}

/// The stroke of a piece of a path, which is extended only where the path ends.
cdb::Stroke pieceStroke(const cdb::Stroke& whole, bool isFirst, bool isLast)
{
    // For a path of width 100 that reaches 50 beyond both ends, the first piece gets the
    // extensions 50 and 0, the last 0 and 50, and those between none. A path that comes as a
    // single piece is both first and last and keeps both.
    const auto [beginReach, endReach] = whole.reach();
    const cdb::Stroke piece{whole.width, PathStyle::Explicit, isFirst ? beginReach : 0,
                            isLast ? endReach : 0};
    // A piece without extensions needs no explicit ones and gets the plain stroke of its width.
    return piece.beginExt == 0 && piece.endExt == 0 ? cdb::Stroke{whole.width} : piece;
}

/// Whether the middle of a segment is a point of the grid that lies on it.
bool hasExactMiddle(cdb::Point from, cdb::Point to)
{
    // Widened first, since the difference of two coordinates can exceed an int.
    const int64_t dx = int64_t(to.x) - from.x;
    const int64_t dy = int64_t(to.y) - from.y;
    // From (0, 0) to (10, 4) the middle is (5, 2). To (7, 0) it is rounded to (3, 0), which still
    // lies on the segment. To (7, 4) rounding would leave the segment, and to (1, 0) it would fall
    // on an end, so both are refused.
    return (dx % 2 == 0 && dy % 2 == 0) || (dx == 0 && std::abs(dy) > 1) || (dy == 0 && std::abs(dx) > 1);
}

// The sum is taken in 64 bits and its half always fits an int again. Odd sums are rounded towards
// zero: between 0 and 7 the middle is 3.
cdb::Point middleOf(cdb::Point from, cdb::Point to)
{
    return {int((int64_t(from.x) + to.x) / 2), int((int64_t(from.y) + to.y) / 2)};
}

/// Whether each piece of the line runs along an axis or a diagonal.
bool isOctilinear(cdb::PointSpan points)
{
    for (size_t i = 1; i < points.size(); ++i) {
        const int64_t dx = int64_t(points[i].x) - points[i - 1].x;
        const int64_t dy = int64_t(points[i].y) - points[i - 1].y;
        // A step of (30, 30) or (0, 30) passes, one of (30, 10) does not. A line of fewer than two
        // points has no step and passes.
        if (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy))
            return false;
    }
    return true;
}

// Gives a place for the messages about paths and lines that are too short, which may have no point
// at all.
cdb::Point firstOf(cdb::PointSpan points)
{
    return points.empty() ? cdb::Point() : points.front();
}

} // namespace

void Writer::gdsWriteShapes(const cdb::shape& shape)
{
    using cdb::ObjKind;
    // Vias and multi-part paths branch off before the layer is looked at, because their parts lie
    // on layers of their own, whose pairs are looked up part by part.
    if (shape.kind() == ObjKind::ViaInst)
        return gdsWriteViaInst(static_cast<const cdb::viaInst&>(shape));
    if (shape.kind() == ObjKind::Mpp)
        return writeMultiPartPath(static_cast<const cdb::mpp&>(shape));
    // Boundaries is the one layer above FirstSystem whose shapes are written. Writer::quietPairsOf
    // makes the same test, and the two must agree, or a long layer would be treated differently
    // from a short one.
    if (shape.layer() > cdb::Layer::FirstSystem && shape.layer() != cdb::Layer::Boundaries)
        return m_skippedShapes([&] { db::warnNoPrompt("Skipping shape on layer %s\n", layerName(shape)); });
    const Pairs pairs = pairsOf(shape.layer());
    // pairsOf has already dealt with the warning.
    if (pairs.empty())
        return;

    switch (shape.kind()) {
    case ObjKind::Rectangle:
        return m_shapes.box(&shape, static_cast<const cdb::rectangle&>(shape).bBox(), pairs);
    case ObjKind::Polygon:
        return writePolygon(static_cast<const cdb::polygon&>(shape), pairs);
    case ObjKind::Path:
        return writePath(static_cast<const cdb::path&>(shape), pairs);
    case ObjKind::HSeg:
    case ObjKind::VSeg:
        return m_shapes.segment(static_cast<const cdb::segment&>(shape), pairs);
    case ObjKind::Label:
        return writeLabel(static_cast<const cdb::label&>(shape), pairs);
    case ObjKind::Line:
        return writeLine(static_cast<const cdb::line&>(shape), pairs);
    case ObjKind::Ellipse:
        return writeEllipse(static_cast<const cdb::ellipse&>(shape), pairs);
    case ObjKind::Arc:
        return writeArc(static_cast<const cdb::arc&>(shape), pairs);
    default:
        db::errorNoPrompt("Unsupported object %s encountered!\n", shape.typeName());
    }
}

Pairs Writer::pairsOf(int layer)
{
    // Shapes come layer by layer. A layer without pairs is looked up each time, for its warning.
    if (layer == m_pairsOfLayer)
        return m_pairs;
    const Pairs pairs = tech().getLayerGDSPair(layer);
    if (!pairs.empty()) {
        m_pairsOfLayer = layer;
        m_pairs = pairs;
    } else {
        m_unmappedLayers([&] {
            db::warnNoPrompt("No GDS mapping for layer %s %s\n", tech().getLayerName(layer),
                             tech().getLayerPurpose(layer));
        });
    }
    return pairs;
}

// Only reports, the shape is written in any case: 200 vertices pass silently and 201 are
// mentioned.
void Writer::warnOfSize(const char* kind, size_t count, int layer) const
{
    if (count > traditionalPathLimit)
        db::warnNoPrompt("%s with %zu vertices written on layer %s.\n", kind, count,
                         tech().getLayerName(layer));
}

void Writer::writeLabel(const cdb::label& label, Pairs pairs)
{
    // ShapeEncoder::label tests neither the orientation nor the length of the string, so both are
    // settled here.
    if (label.orient() > MYR90)
        cppThrow("Index out of range: label orientation\n");
    if (fitsRecord(label.theLabel(), "Label"))
        m_shapes.label(label, pairs);
}

// Areas

void Writer::writePolygon(const cdb::polygon& polygon, Pairs pairs)
{
    const size_t count = polygon.points().size();
    // Comes before the other tests, so that a polygon that is split is not also reported as large.
    // With maxVertices at 1000, one of 1200 points is split, one of 700 is written whole with a
    // warning, and one of 2 is skipped.
    if (count > std::min(m_options.maxVertices, maxOutlinePoints))
        return writeTrapezoids(polygon, polygon.layer(), polygon.points(), pairs);
    if (count < 3)
        return db::warnNoPrompt("Polygon with %zu vertices skipped on layer %s.\n", count,
                                layerName(polygon));
    if (count > traditionalPolygonLimit)
        db::warnNoPrompt("Polygon with %zu vertices written on layer %s!\n", count, layerName(polygon));
    m_shapes.boundaries(&polygon, polygon.points(), pairs);
}

void Writer::writeTrapezoids(const cdb::shape& shape, int layer, cdb::PointSpan outline, Pairs pairs)
{
    // The layer is a parameter of its own because a part of a multi-part path need not lie on the
    // layer of the path.
    db::warnNoPrompt("Splitting polygon with %zu vertices on layer %s\n", outline.size(),
                     tech().getLayerName(layer));
    std::vector<cdb::Point> points(outline.begin(), outline.end());
    cdb::compressPoints(points, true);
    geom_EdgeLayer area;
    area.AddPolygon(points);
    writeAreaAsTrapezoids(shape, area, pairs);
}

void Writer::writeWirePieces(const cdb::path& path, cdb::PointSpan points, Pairs pairs, size_t limit)
{
    // The outline of a wire crosses itself where the wire turns sharply. Merged, it is the wire's area as
    // the engine's Booleans and compare see it: simple polygons, with holes where the wire encloses
    // something. One without holes is cut along lines between its own vertices, so that no corner is
    // rounded; one with holes, or where that finds no way, into trapezoids.
    geom_EdgeLayer outline;
    outline.AddPolygon(path.stroke().outline(points));
    geom_PolygonReporter merged;
    geom_Boolean::Merge(outline, merged);
    const geom_EdgeLayer& area = merged.getBaseLayer();
    // Each round takes one outer contour and the holes that follow it, which have a negative area.
    // With areas of the signs + - - +, the first round covers contours 0 to 2 and the second
    // contour 3 alone.
    for (size_t first = 0, end = 1; first < area.size(); first = end++) {
        while (end < area.size() && cdb::doubleArea(area[end]) < 0)
            ++end;
        std::optional<std::vector<std::vector<cdb::Point>>> pieces;
        // A contour without holes that is within the limit is written as it is; only a larger one
        // has to be cut.
        if (end == first + 1 && area[first].size() <= limit)
            pieces.emplace(1, std::vector<cdb::Point>(area[first].begin(), area[first].end()));
        else if (end == first + 1)
            pieces = piecesOf(area[first], limit);
        // Still empty for a contour with holes, and where piecesOf found no way to cut; both go on
        // to the trapezoids below.
        if (pieces) {
            for (const std::vector<cdb::Point>& piece : *pieces)
                m_shapes.boundaries(&path, piece, pairs);
            continue;
        }
        geom_EdgeLayer polygon;
        polygon.isOriented = true;
        // The outer contour and its holes go in together, so that the partition leaves the holes
        // open.
        for (size_t contour = first; contour < end; ++contour)
            polygon.AddPolygon(area[contour]);
        writeAreaAsTrapezoids(path, polygon, pairs);
    }
}

void Writer::writeAreaAsTrapezoids(const cdb::shape& shape, const geom_EdgeLayer& area, Pairs pairs)
{
    gdsTrapReporter reporter;
    geom_Boolean::Traplize(area, reporter);
    // The trapezoids of one pair are written together before those of the next, so each call gets
    // a span of just one pair.
    for (const cdb::GdsPair& pair : pairs) {
        for (const auto& trapezoid : reporter.trapezoids)
            m_shapes.boundaries(&shape, trapezoid, {&pair, 1});
    }
}

void Writer::writeEllipse(const cdb::ellipse& ellipse, Pairs pairs)
{
    // With a radius of zero the outline would enclose no area.
    if (ellipse.xRadius() == 0 || ellipse.yRadius() == 0)
        return db::warnNoPrompt("Ellipse or Circle with zero radius skipped on layer %s.\n",
                                layerName(ellipse));
    // Tested on the count alone, before the points are worked out. An ellipse over the limit is
    // skipped and not split, unlike a polygon.
    if (ellipse.numPoints() > maxOutlinePoints) {
        return db::errorNoPrompt(
            "Polygon with %u vertices skipped on layer %s! GDS2 Limit is 8192 vertices!\n",
            ellipse.numPoints(), layerName(ellipse));
    }
    warnOfSize("Ellipse", ellipse.numPoints(), ellipse.layer());
    m_shapes.boundaries(&ellipse, ellipsePoints(ellipse, m_options.snapGrid), pairs);
}

void Writer::writeMultiPartPath(const cdb::mpp& path)
{
    // The layer filter is applied to each part here, since writeCellView has only tested the layer
    // on which the path itself is kept.
    for (const cdb::mpp::Part& part : path.createPolygons(tech().mfgGridDbu())) {
        const Pairs pairs = pairsOf(part.layer);
        if (part.outline.empty() || !m_options.layers.passes(tech(), part.layer))
            continue;
        if (part.outline.size() > maxOutlinePoints)
            writeTrapezoids(path, part.layer, part.outline, pairs);
        else
            m_shapes.boundaries(&path, part.outline, pairs);
    }
}

// Wires and lines

void Writer::writePath(const cdb::path& path, Pairs pairs)
{
    const cdb::PointSpan points = path.points();
    // The full maxPoints is allowed here, one more than for a polygon, because a path does not
    // repeat its first point.
    const size_t limit = std::min(m_options.maxVertices, maxPoints);
    if (points.size() > limit)
        return writePathPieces(path, pairs, limit);
    if (points.size() < 2) {
        return db::errorNoPrompt("Zero length path skipped at (%d %d) on layer %s.\n", firstOf(points).x,
                                 firstOf(points).y, layerName(path));
    }
    warnOfSize("Path", points.size(), path.layer());
    // The stroke goes through streamStroke, so that the file states the extensions that the path
    // really comes to.
    m_shapes.paths(path, points, streamStroke(path.stroke()), pairs);
}

void Writer::writePathPieces(const cdb::path& path, Pairs pairs, size_t limit)
{
    db::warnNoPrompt("Splitting path with %zu vertices on layer %s\n", path.points().size(), layerName(path));
    std::vector<cdb::Point> points(path.points().begin(), path.points().end());
    cdb::compressPoints(points, false);
    // A path whose points all coincide may be left with one point, while a PATH element is given
    // at least two here. The point is doubled, and the path keeps its ends.
    if (points.size() == 1)
        points.push_back(points.front());

    // Where a wire turns at other angles, the ends of path pieces would have their corners off the grid, and
    // pieces cut from its outline would cross themselves where it turns sharply.
    if (!isOctilinear(points) && path.width() > 0)
        return writeWirePieces(path, points, pairs, std::min(limit, maxOutlinePoints));
    // Only wires that run along axes and diagonals, or have no width, come this far. Round ones
    // need cuts of their own, as pieceStroke can only make flat ends where pieces meet.
    if (path.stroke().style == PathStyle::Round)
        return writeRoundPieces(path, points, pairs, limit);

    // Two pieces share a whole stretch, so that each corner lies inside one of them.
    for (size_t first = 0;; first += limit - 2) {
        // With a limit of 200, a path of 500 points gives pieces from points 0, 198 and 396, of
        // 200, 200 and 104 points. Points 198 and 199 are in both the first piece and the second.
        const size_t count = std::min(limit, points.size() - first);
        const bool isLast = first + count == points.size();
        // Only the piece that holds a true end of the path is extended there; a cut gets no
        // extension.
        m_shapes.paths(path, {&points[first], count}, pieceStroke(path.stroke(), first == 0, isLast), pairs);
        if (isLast)
            return;
    }
}

void Writer::writeRoundPieces(const cdb::path& path, cdb::PointSpan points, Pairs pairs, size_t limit)
{
    // Round ends cannot be had at one end of a piece only. A round end in the middle of a segment lies within
    // the wire, while one at a corner would cut off the corner's mitre; so the pieces meet in segments, at
    // points of the grid where they can.
    std::vector<cdb::Point> piece = {points[0]};
    for (size_t i = 1; i < points.size(); ++i) {
        const bool isLast = i + 1 == points.size();
        // One place is left in the piece, and the meeting point takes it: with a limit of 200, a
        // piece of 199 points has to end now.
        const bool mustEnd = piece.size() + 1 == limit;
        // From half the limit on, a piece ends at the first segment with an exact middle, so that
        // a rounded one is taken only when there is no more room. The last segment is never cut,
        // since its end point still fits.
        if (!isLast && (mustEnd || (piece.size() >= limit / 2 && hasExactMiddle(points[i - 1], points[i])))) {
            piece.push_back(middleOf(points[i - 1], points[i]));
            m_shapes.paths(path, piece, path.stroke(), pairs);
            // The next piece starts at the very point where this one ended, so that their round
            // ends cover each other.
            piece = {piece.back()};
        }
        piece.push_back(points[i]);
    }
    // What is left always holds at least the last point and the one before it, and the last round
    // end of the path is drawn with it.
    m_shapes.paths(path, piece, path.stroke(), pairs);
}

void Writer::writeLine(const cdb::line& line, Pairs pairs)
{
    const cdb::PointSpan points = line.points();
    if (points.size() < 2) {
        return db::errorNoPrompt("Zero length line skipped at (%d %d) on layer %s.\n", firstOf(points).x,
                                 firstOf(points).y, layerName(line));
    }
    // A line over the limit is skipped with a message, where writePath would split a path.
    if (points.size() > maxPoints) {
        return db::errorNoPrompt("Path with %zu vertices skipped on layer %s! GDS2 Limit is 8192 vertices!\n",
                                 points.size(), layerName(line));
    }
    warnOfSize("Line", points.size(), line.layer());
    // A line has no stroke of its own to pass on, so the default one is written.
    m_shapes.paths(line, points, {}, pairs);
}

void Writer::writeArc(const cdb::arc& arc, Pairs pairs)
{
    warnOfSize("Path", arc.numPoints(), arc.layer());
    m_shapes.paths(arc, arcPoints(arc, m_options.snapGrid), {}, pairs);
}

// Elements

template <class Output>
void writeName(BasicRecordWriter<Output>& records, int attribute, const char* name, const char* kind)
{
    const std::string_view text = name;
    if (text.size() > longestPropertyValue)
        db::errorNoPrompt("Attempt to write %s name %s greater than 126 chars, name will be truncated!\n",
                          kind, name);
    // A name of 130 characters keeps its first 126, while the message above shows it in full.
    // Shorter names pass unchanged.
    writeProperty(records, attribute, text.substr(0, longestPropertyValue));
}

template <class Output>
bool ShapeEncoder<Output>::encodeQuietly(const cdb::shape& shape, Pairs pairs)
{
    using cdb::ObjKind;
    // Asked first, because writeName would report a longer name, and messages must come from the
    // writing thread in their order.
    if (!namesFit(shape))
        return false;
    switch (shape.kind()) {
    case ObjKind::Rectangle:
        box(&shape, static_cast<const cdb::rectangle&>(shape).bBox(), pairs);
        return true;
    case ObjKind::Polygon: {
        const cdb::Outline outline = static_cast<const cdb::polygon&>(shape).points();
        // The least of the three, so that a polygon that writePolygon would split or warn about is
        // declined here. One of 601 points can be written whole, but not quietly.
        const size_t limit = std::min({m_options.maxVertices, maxOutlinePoints, traditionalPolygonLimit});
        if (outline.size() < 3 || outline.size() > limit)
            return false;
        boundaries(&shape, outline, pairs);
        return true;
    }
    case ObjKind::Path: {
        const auto& path = static_cast<const cdb::path&>(shape);
        // As for polygons, the limit for a warning counts too: a path of 201 points is left to
        // writePath.
        const size_t limit = std::min({m_options.maxVertices, maxPoints, traditionalPathLimit});
        if (path.points().size() < 2 || path.points().size() > limit)
            return false;
        paths(path, path.points(), streamStroke(path.stroke()), pairs);
        return true;
    }
    case ObjKind::HSeg:
    case ObjKind::VSeg:
        segment(static_cast<const cdb::segment&>(shape), pairs);
        return true;
    case ObjKind::Label: {
        const auto& text = static_cast<const cdb::label&>(shape);
        // The first two tests are those of writeLabel, which throws or reports. The height is
        // tested as well because it is written as a real of the format.
        if (text.orient() > MYR90 || std::string_view(text.theLabel()).size() > maxDataSize ||
            !holdsReal(text.height()))
            return false;
        label(text, pairs);
        return true;
    }
    default:
        // Other kinds, such as ellipses, arcs, vias and multi-part paths, are left to
        // Writer::gdsWriteShapes.
        return false;
    }
}

template <class Output>
bool ShapeEncoder<Output>::namesFit(const cdb::shape& shape) const
{
    const auto fits = [](const char* name) { return std::string_view(name).size() <= longestPropertyValue; };
    if (m_options.netAttr && shape.getNet() && !fits(shape.getNet()->name()))
        return false;
    // The property is looked up only when device names are written, and a shape without one has
    // nothing that could be too long.
    const char* device = m_options.devAttr ? shape.dbGetStringProp("devName") : nullptr;
    return !device || fits(device);
}

template <class Output>
void ShapeEncoder<Output>::boundaries(const cdb::shape* named, cdb::PointSpan outline, Pairs pairs)
{
    for (const cdb::GdsPair pair : pairs) {
        begin(Record::Boundary, pair);
        // The flag closes the outline by repeating its first point, so callers pass it open: a
        // triangle is given as three points and written as four.
        m_records.writePoints(outline, true);
        end(named);
    }
}

template <class Output>
void ShapeEncoder<Output>::box(const cdb::shape* named, const cdb::Rect& box, Pairs pairs)
{
    // Clockwise from the lower left. A box from (0, 0) to (10, 5) gives (0, 0), (0, 5), (10, 5)
    // and (10, 0).
    const cdb::Point corners[] = {
        box.lowerLeft(), {box.left, box.top}, box.upperRight(), {box.right, box.bottom}};
    boundaries(named, corners, pairs);
}

template <class Output>
void ShapeEncoder<Output>::paths(const cdb::shape& named, cdb::PointSpan points, const cdb::Stroke& stroke,
                                 Pairs pairs)
{
    for (const cdb::GdsPair pair : pairs) {
        begin(Record::Path, pair);
        // The number of the style goes into the file as the path type, so the values of PathStyle
        // have to remain those of the format.
        m_records.writeShort(Record::PathType, int(stroke.style));
        m_records.writeLong(Record::Width, stroke.width);
        // Extensions follow the width and precede the points, as the format orders them. Styles
        // whose ends follow from the path type alone get none.
        if (stroke.style == PathStyle::HalfWidth || stroke.style == PathStyle::Explicit) {
            m_records.writeLong(Record::BgnExtn, stroke.beginExt);
            m_records.writeLong(Record::EndExtn, stroke.endExt);
        }
        m_records.writePoints(points);
        end(&named);
    }
}

template <class Output>
void ShapeEncoder<Output>::segment(const cdb::segment& segment, Pairs pairs)
{
    // A segment runs along an axis, so with flat ends its bounding box is its exact area. Round
    // and diagonal ends are no rectangle and need the polygon.
    const PathStyle style = segment.stroke().style;
    if (m_options.segmentsAsPaths)
        paths(segment, segment.points(), streamStroke(segment.stroke()), pairs);
    else if (style == PathStyle::Round || style == PathStyle::Diagonal)
        boundaries(&segment, segment.createPolygon(), pairs);
    else
        box(&segment, segment.bBox(), pairs);
}

template <class Output>
void ShapeEncoder<Output>::label(const cdb::label& label, Pairs pairs)
{
    for (const cdb::GdsPair pair : pairs) {
        begin(Record::Text, pair);
        // The horizontal alignment takes the two lowest bits and the vertical one the two above
        // them: 1 and 2 give 1 | 8, which is 9.
        m_records.writeBits(Record::Presentation,
                            horizontalAlign(label.align()) | verticalAlign(label.align()) << 2);
        // The height takes the place that the magnification has in a reference.
        m_records.writeTransform(label.orient(), label.height());
        m_records.writePoint(label.origin());
        m_records.writeString(Record::String, label.theLabel());
        // Ends the element here and not through end(), so a label carries no net or device name.
        m_records.write(Record::EndEl);
    }
}

template <class Output>
void ShapeEncoder<Output>::begin(Record type, cdb::GdsPair pair)
{
    // A TEXT element has a TEXTTYPE where the others have a DATATYPE; the pair fills either in the
    // same way.
    m_records.beginElement(type, type == Record::Text ? Record::TextType : Record::DataType, pair);
}

template <class Output>
void ShapeEncoder<Output>::end(const cdb::shape* named)
{
    if (named && m_options.netAttr && named->getNet())
        writeName(m_records, *m_options.netAttr, named->getNet()->name(), "net");
    // The conditional covers both tests, so a null shape is never asked for its property. Names
    // come after the points and before ENDEL, the net ahead of the device.
    if (const char* device = named && m_options.devAttr ? named->dbGetStringProp("devName") : nullptr)
        writeName(m_records, *m_options.devAttr, device, "device");
    m_records.write(Record::EndEl);
}

// The bodies are in this file only, while gdsWriter.cpp and gdsWriterLayers.cpp use them too. Both
// outputs, the stream itself and the elements that a thread collects, have to be instantiated
// here, or linking fails.
template void writeName(RecordWriter&, int, const char*, const char*);
template void writeName(BasicRecordWriter<EncodedRecords>&, int, const char*, const char*);
template class ShapeEncoder<cppStreamWriter>;
template class ShapeEncoder<EncodedRecords>;

} // namespace io::gds
