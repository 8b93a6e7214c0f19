// The contents of a cell. A field is written only when its modal variable does not hold its value already.
#include "translators/oasis/oasisWriter.h"

#include <cmath>

namespace io::oasis {
namespace {

using Info = oaElementInfo;

/// A magnification this close to 1 is written as none.
constexpr double magnificationTolerance = 0.001;

/// A part of a multi-part path has fewer points than this.
constexpr size_t partPointLimit = 32768;

// The pitch is widened before its sign is dropped, because the lowest int has no positive
// counterpart: -2147483648 gives 2147483648, which fits the unsigned result.
uint32_t spacingOf(int pitch)
{
    return static_cast<uint32_t>(std::abs(int64_t(pitch)));
}

/// The lowest of `count` coordinates: a repetition runs only upward and to the right.
double lowestOf(int first, int pitch, int count)
{
    // A pitch of -100 with 3 copies from 500 covers 500, 400 and 300, so the result is 300, and
    // spacingOf() then gives the step of 100 back up. A positive pitch or a count of 1 leaves
    // `first` as it is. The sum is made in double so that a large array cannot overflow an int
    // before writeInst() has tested its range.
    return first + std::min(0.0, double(pitch) * (count - 1));
}

} // namespace

void Writer::writeCellData(const cdb::cellView& view)
{
    // OASIS forgets its modal variables at the start of each cell. Values kept from the cell
    // before would make the first records here leave out fields that a reader no longer knows.
    m_modal = {};
    const LayerFilter filter{m_options.outputLayer, m_options.outputChildCells};
    for (const cdb::lpp* layer : view.getLppList()) {
        // The Rows layer is left out whatever the filter says. Instances are listed under layers
        // like shapes are, so the filter decides about them too.
        if (layer->layer() == cdb::Layer::Rows || !filter.passes(tech(), layer->layer()))
            continue;
        for (const cdb::dbObj* object : *layer) {
            if (object->isInst())
                writeInst(static_cast<const cdb::inst&>(*object));
            else
                writeShape(static_cast<const cdb::shape&>(*object));
        }
    }
}

void Writer::writeShape(const cdb::shape& shape)
{
    using cdb::ObjKind;
    switch (shape.kind()) {
    case ObjKind::Rectangle:
        return writeRectangle(static_cast<const cdb::rectangle&>(shape).bBox(), shape.layer(), false);
    case ObjKind::Label:
        return writeText(static_cast<const cdb::label&>(shape));
    case ObjKind::Path:
        return writePath(static_cast<const cdb::path&>(shape));
    case ObjKind::Polygon:
        return writePolygon(static_cast<const cdb::polygon&>(shape).points(), shape.layer());
    case ObjKind::ViaInst:
        return writeViaInst(static_cast<const cdb::viaInst&>(shape));
    case ObjKind::HSeg:
    case ObjKind::VSeg:
        return writeSegment(static_cast<const cdb::segment&>(shape));
    case ObjKind::Ellipse:
        return writePolygon(ellipsePoints(static_cast<const cdb::ellipse&>(shape)), shape.layer());
    case ObjKind::Mpp:
        return writeMPP(static_cast<const cdb::mpp&>(shape));
    default:
        // Lines and arcs have no area.
        break;
    }
}

Writer::Pairs Writer::pairsOf(int layer) const
{
    // A layer may have several pairs, and callers write their shape once for each. With no pair
    // their loops do not run, so the shape is left out and the limited message here is what tells
    // of it.
    const Pairs pairs = tech().getLayerGDSPair(layer);
    if (pairs.empty()) {
        m_unmappedShapes([&] {
            db::error("No OASIS mapping for layer %s %s\n", tech().getLayerName(layer),
                      tech().getLayerPurpose(layer));
        });
    }
    return pairs;
}

// Placements

void Writer::writeInst(const cdb::inst& instance)
{
    const cdb::Grid& grid = instance.grid();
    // The placement goes to the lower left copy of the array, as both pitches are written without
    // their sign.
    const double x = lowestOf(instance.origin().x, grid.columnPitch, grid.columns);
    const double y = lowestOf(instance.origin().y, grid.rowPitch, grid.rows);
    const double magnification = instance.magnification();
    // Finiteness needs its own test, since a NaN would pass the comparison with 0. The check comes
    // before anything is written or any modal variable changes, so a skipped instance leaves no
    // trace in the file.
    if (!dbFits(x) || !dbFits(y) || !std::isfinite(magnification) || magnification <= 0) {
        return db::errorNoPrompt(
            "Inst %s in cell %s has a position or magnification out of range, skipped.\n", instance.name(),
            instance.owner()->cellName());
    }

    // The selection knew nothing of via cells, and so nothing of the cells below them.
    const cdb::cellView* child =
        m_isInViaCells && m_options.outputChildCells ? instance.getMaster() : nullptr;
    // Below a via cell, a master from this library is defined here so that it gets written as
    // well. Without a master, or with one from another library, the placement goes by its mapped
    // name alone, as it does outside the via cells.
    const uint32_t cell = child && child->lib() == &m_lib
                              ? define(*child)
                              : numberOfCell(m_options.cellMap.nameInFile(instance));
    // The repetition is the last field of a placement record, so it must follow at once. The flag
    // passed here is true in exactly the cases where one of the branches below writes a
    // repetition; the two have to be changed together.
    writePlacement(cell, {x, y}, instance.orient(), magnification, grid.columns > 1 || grid.rows > 1);
    if (grid.columns > 1 && grid.rows > 1)
        m_out.oaWriteRepetition1(grid.columns, grid.rows, spacingOf(grid.columnPitch),
                                 spacingOf(grid.rowPitch));
    else if (grid.columns > 1)
        m_out.oaWriteRepetition2(grid.columns, spacingOf(grid.columnPitch));
    else if (grid.rows > 1)
        m_out.oaWriteRepetition3(grid.rows, spacingOf(grid.rowPitch));
}

void Writer::writePlacement(uint32_t cell, cdb::Point origin, orient_t orient, double magnification,
                            bool isRepeated)
{
    using Bit = oaPlacementInfo;
    // Each update() both compares and stores, so it may run only for a record that is really
    // written. The cell is given by its reference number.
    unsigned info = Bit::ByNumber | m_modal.placementCell.update(cell, Bit::Cell) |
                    m_modal.placementX.update(origin.x, Bit::X) |
                    m_modal.placementY.update(origin.y, Bit::Y) | (isMirrored(orient) ? Bit::Flip : 0) |
                    (isRepeated ? Bit::Repetition : 0);
    const std::string& name = m_cellNames[cell];
    // The short form holds the angle as a count of quarter turns inside the info byte. A
    // magnification of 1.0005 takes this form and is lost; 1.002 takes the other one, which has
    // fields for magnification and angle.
    if (std::abs(magnification - 1) <= magnificationTolerance) {
        info |= quarterTurns(orient) * Bit::OneTurn;
        m_out.oaWritePlacementRecord(info, cell, origin.x, origin.y, name);
    } else {
        // An absent angle means 0 degrees, so R0 needs none. Mirroring is already in the Flip bit,
        // which both forms share.
        info |= Bit::Magnification | (orient != R0 ? Bit::Angle : 0);
        m_out.oaWritePlacementRecord(info, cell, origin.x, origin.y, orientToDegrees(orient), magnification,
                                     name);
    }
}

void Writer::writeViaInst(const cdb::viaInst& via)
{
    // Written flat, a via becomes one rectangle for each of its layer boxes, moved and turned to
    // its place. No cell is defined for it then.
    if (!m_options.viasAsCells) {
        for (const cdb::viaLayer& part : via.getVia()->layers())
            writeRectangle(via.getTransform().transformRect(part.box), part.layer, true);
        return;
    }
    // The first instance of a via defines its cell, and later ones reuse the number. The entry is
    // made with 0 and gets its real number straight after.
    const auto [entry, isNew] = m_viaNumbers.try_emplace(via.getVia());
    if (isNew)
        entry->second = define(m_viaCells.cellOf(*via.getVia(), m_lib));
    writePlacement(entry->second, via.origin(), via.orient(), 1, false);
}

// Shapes

void Writer::writeText(const cdb::label& label)
{
    const std::string_view text = label.theLabel();
    const cdb::Point at = label.origin();
    for (const cdb::GdsPair pair : pairsOf(label.layer())) {
        const uint16_t layer = pair.layer;
        const uint16_t type = pair.datatype;
        // A label on a layer with two pairs gives two records. The second has the same string and
        // position, so it carries just the layer or type that differs. Texts have modal variables
        // of their own, apart from those in geometryInfo().
        const unsigned info = Info::ByNumber | m_modal.textString.update(text, Info::String) |
                              m_modal.textLayer.update(layer, Info::Layer) |
                              m_modal.textType.update(type, Info::Datatype) |
                              m_modal.textX.update(at.x, Info::X) | m_modal.textY.update(at.y, Info::Y);
        m_out.oaWriteTextRecord(info, m_texts.numberOf(text), layer, type, at.x, at.y);
    }
}

/// The bits that rectangles, polygons and paths have alike.
unsigned Writer::geometryInfo(cdb::GdsPair pair, cdb::Point position)
{
    // Rectangles, polygons and paths share these four variables, so a rectangle may leave out the
    // layer that a path before it has set. Call this once for each record, and write that record,
    // or the variables no longer match what a reader of the file holds.
    return m_modal.layer.update(uint16_t(pair.layer), Info::Layer) |
           m_modal.datatype.update(uint16_t(pair.datatype), Info::Datatype) |
           m_modal.x.update(position.x, Info::X) | m_modal.y.update(position.y, Info::Y);
}

void Writer::writeRectangle(const cdb::Rect& box, int layer, bool marksSquares)
{
    const auto width = static_cast<uint32_t>(box.width());
    const auto height = static_cast<uint32_t>(box.height());
    for (const cdb::GdsPair pair : pairsOf(layer)) {
        unsigned info = geometryInfo(pair, box.lowerLeft()) | m_modal.width.update(width, Info::Width) |
                        m_modal.height.update(height, Info::Height);
        // A square record has no height field, and its reader takes the height from the width. The
        // update above has stored that same value, so the modal height stays right for the next
        // rectangle.
        if (marksSquares && width == height)
            info = (info & ~Info::Height) | Info::Square;
        m_out.oaWriteRectangleRecord(info, uint16_t(pair.layer), uint16_t(pair.datatype), box.left,
                                     box.bottom, width, height);
    }
}

void Writer::loadPoints(cdb::PointSpan points)
{
    // The buffers grow but never shrink. After a polygon of 100 points, a path of 4 still finds
    // 100 entries, so callers pass the number of points along with the data. Each call overwrites
    // the points of the one before.
    if (m_xs.size() < points.size()) {
        m_xs.resize(points.size());
        m_ys.resize(points.size());
    }
    std::ranges::transform(points, m_xs.begin(), &cdb::Point::x);
    std::ranges::transform(points, m_ys.begin(), &cdb::Point::y);
}

void Writer::writePolygon(cdb::PointSpan outline, int layer)
{
    // This also guards outline[0] below, which is the position of the record.
    if (outline.size() < 3) {
        return db::warnNoPrompt("Polygon with %zu vertices skipped on layer %s.\n", outline.size(),
                                tech().getLayerName(layer));
    }
    loadPoints(outline);
    for (const cdb::GdsPair pair : pairsOf(layer)) {
        m_out.oaWritePolygonRecord(Info::PointList | geometryInfo(pair, outline[0]), uint16_t(pair.layer),
                                   uint16_t(pair.datatype), outline.size(), m_xs.data(), m_ys.data());
    }
}

void Writer::writePath(const cdb::path& path)
{
    const cdb::PointSpan points = path.points();
    const int layer = path.layer();
    // These checks are for paths alone; writeSegment() goes to writeWire() without them. Just a
    // path of two equal points counts as having no length, not a longer one whose points all
    // coincide.
    if (points.size() < 2) {
        db::errorNoPrompt("Path with %zu points on layer %s %s dropped\n", points.size(),
                          tech().getLayerName(layer), tech().getLayerPurpose(layer));
    } else if (points.size() == 2 && points[0] == points[1]) {
        db::errorNoPrompt("Zero length path on layer %s %s dropped\n", tech().getLayerName(layer),
                          tech().getLayerPurpose(layer));
    } else {
        writeWire(path, "Path");
    }
}

void Writer::writeSegment(const cdb::segment& segment)
{
    // As a rectangle, a segment is its bounding box, and a square one is marked as such.
    if (m_options.segmentsAsPaths)
        writeWire(segment, segment.kind() == cdb::ObjKind::HSeg ? "HSeg" : "VSeg");
    else
        writeRectangle(segment.bBox(), segment.layer(), true);
}

void Writer::writeWire(const cdb::path& wire, const char* kind)
{
    const int layer = wire.layer();
    // A path has a half-width, and that is a whole number.
    if (wire.width() % 2 != 0) {
        // Halving would change the shape: a width of 5 would come out as 4. A negative odd width
        // leaves a remainder of -1 and is dropped too.
        return db::errorNoPrompt("%s with odd width on layer %s %s dropped\n", kind,
                                 tech().getLayerName(layer), tech().getLayerPurpose(layer));
    }
    const cdb::PointSpan points = wire.points();
    const uint32_t halfWidth = std::abs(wire.width() / 2);
    const bool isRound = wire.stroke().style == cdb::PathStyle::Round;
    // Round ends are written flush, because the discs below add what lies beyond the end points.
    const auto [start, end] = isRound ? std::pair(0, 0) : wire.stroke().reach();
    const Pairs pairs = pairsOf(layer);
    loadPoints(points);
    for (const cdb::GdsPair pair : pairs) {
        // Both extensions share one bit, since they are one field of the record: a change in
        // either writes the two.
        const unsigned info = Info::PointList | geometryInfo(pair, points[0]) |
                              m_modal.halfWidth.update(halfWidth, Info::HalfWidth) |
                              m_modal.startExtension.update(start, Info::Extensions) |
                              m_modal.endExtension.update(end, Info::Extensions);
        m_out.oaWritePathRecord(info, uint16_t(pair.layer), uint16_t(pair.datatype), halfWidth, start, end,
                                points.size(), m_xs.data(), m_ys.data());
    }
    // The format has no round ends, so a flush one gets a disc.
    if (isRound && halfWidth > 0 && !pairs.empty()) {
        // The discs come after the loop because writePolygon() loads its own points over those of
        // the path. Without a stream pair they are not tried, which would report the same layer
        // twice more.
        for (const cdb::PointSpan tip : {points.first(1), points.last(1)})
            writePolygon(wire.stroke().outline(tip), layer);
    }
}

void Writer::writeMPP(const cdb::mpp& path)
{
    // Each part has its own layer and becomes a polygon there; writePolygon() skips one with too
    // few points.
    for (const cdb::mpp::Part& part : path.createPolygons(tech().mfgGridDbu())) {
        // A part of 32767 points is written and one of 32768 throws. The parts before it have been
        // written by then.
        if (part.outline.size() >= partPointLimit)
            cppThrow("num_points < OASIS_SCRATCH_NUMPTS\n");
        writePolygon(part.outline, part.layer);
    }
}

} // namespace io::oasis
