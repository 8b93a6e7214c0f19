/*
 * Decodes element records and hands each shape, text or placement to the reader. readElement picks
 * the method for a record; that method takes the fields from m_input in file order, and a field
 * the record leaves out comes from m_modal, which the fields that are present update for later
 * records. The decoded shape goes to deliverCopies, which reads the properties behind it, charges
 * the work and calls back for each copy. Both passes decode alike, so that input position and
 * modal variables advance in step, but only the contents pass looks up names and delivers.
 */
#include "liboasis/oaParser.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using Info = oaElementInfo;

/// A repetition with columns along the X axis and rows along the Y axis.
struct Array {
    uint32_t columns;
    uint32_t rows;
    // Signed, since a step may run towards negative coordinates.
    int64_t columnPitch;
    int64_t rowPitch;
};

// Yields an array only for a regular grid whose steps lie along the axes; a null, irregular or
// slanted repetition gives nullopt, and the caller then places copies one by one.
std::optional<Array> arrayOf(const oaRepetition* repetition)
{
    if (!repetition || !repetition->offsets.empty())
        return std::nullopt;
    const oaPoint a = repetition->columnStep;
    const oaPoint b = repetition->rowStep;
    // Larger steps could not be passed on as 32-bit pitches. The bound also keeps a pitch times a
    // 32-bit count within 64 bits when the far corner is computed.
    if (std::max({std::abs(a.x), std::abs(a.y), std::abs(b.x), std::abs(b.y)}) > INT32_MAX)
        return std::nullopt;
    if (a.y == 0 && b.x == 0)
        return Array{repetition->columns, repetition->rows, a.x, b.y};
    // Here the file's columns run along Y, so the counts swap with the steps. Four columns
    // stepping (0, 50) in one row become 1 column and 4 rows with a row pitch of 50.
    if (a.x == 0 && b.y == 0)
        return Array{repetition->rows, repetition->columns, b.x, a.y};
    return std::nullopt;
}

/// The side of a compact trapezoid that follows from the other.
enum class Implied { None, HeightIsWidth, WidthIsTwiceHeight, HeightIsTwiceWidth };

Implied impliedSide(uint32_t type)
{
    if ((type >= 16 && type <= 19) || type == 25)
        return Implied::HeightIsWidth;
    if (type == 20 || type == 21)
        return Implied::WidthIsTwiceHeight;
    return type == 22 || type == 23 ? Implied::HeightIsTwiceWidth : Implied::None;
}

// Going through a signed 32-bit coordinate first keeps the doubling from wrapping: the largest
// such size, 2147483647, gives 4294967294, which still fits.
uint32_t twice(uint32_t size)
{
    return 2 * static_cast<uint32_t>(oaCoordinate(size));
}

} // namespace

/// Reads the element's properties, and calls `deliver` with the position of each copy. Each copy counts as
/// `weight` simple shapes, and one more for each `bytesPerCopy` of its text and properties.
template <class Deliver>
void oaParser::deliverCopies(const Site& site, uint64_t weight, size_t bytes, Deliver deliver)
{
    // The properties stand behind the element in the input, so they have to be consumed in both
    // passes, and before the first copy goes out. Callers must have read all the element's own
    // fields by now.
    readProperties();
    if (!isDelivering())
        return;
    bytes += resolveProperties();
    // The whole repetition is charged before any copy is delivered. The division rounds down:
    // weight 1 with 200 bytes costs 1 + 200 / 64 = 4 per copy, while 63 bytes add nothing.
    spend(site.repetition ? site.repetition->count() : 1, weight + bytes / bytesPerCopy);

    const auto deliverAt = [&](oaPoint at) {
        deliver(oaCoordinate(at.x), oaCoordinate(at.y));
        // Repeated after each copy, so that every copy carries the full set of properties.
        deliverProperties();
    };
    if (!site.repetition)
        return deliverAt(site.origin);

    const oaRepetition& repetition = *site.repetition;
    // With an offset list, the origin itself gets a copy only if the list holds a zero offset.
    if (!repetition.offsets.empty()) {
        for (size_t i = 0; i < repetition.offsets.size() && step(); ++i)
            deliverAt(site.origin + repetition.offsets[i]);
        return;
    }
    oaPoint rowStart = site.origin;
    // Only copies count as steps, so the row loop asks isDone directly; it also ends the outer
    // loop once step has stopped the inner one. With steps (10, 0) and (0, 20), a 2 by 2 grid at
    // the origin goes out as (0, 0), (10, 0), (0, 20), (10, 20).
    for (uint32_t row = 0; row < repetition.rows && !m_reader.isDone(); ++row) {
        oaPoint at = rowStart;
        for (uint32_t column = 0; column < repetition.columns && step(); ++column) {
            deliverAt(at);
            at = at + repetition.columnStep;
        }
        rowStart = rowStart + repetition.rowStep;
    }
}

void oaParser::readElement(oaRecord record)
{
    using enum oaRecord;
    switch (record) {
    case Placement:
    case ScaledPlacement:
        return readPlacement(record == ScaledPlacement);
    case Text:
        return readTextElement();
    case Rectangle:
        return readRectangle();
    case Polygon:
        return readPolygon();
    case Path:
        return readPath();
    case Trapezoid:
    case TrapezoidA:
    case TrapezoidB:
        return readTrapezoid(record);
    case CTrapezoid:
        return readCTrapezoid();
    case Circle:
        return readCircle();
    case XElement:
    case XGeometry:
        return skipExtension(record);
    default:
        // Callers may pass only the records listed above.
        cppUnreachable();
    }
}

// Reads cell, magnification, angle, position and repetition in that order, then places either
// single copies or one array. Placements keep their position in modal variables separate from
// those of shapes and texts.
void oaParser::readPlacement(bool isScaled)
{
    using Bit = oaPlacementInfo;
    const unsigned info = m_input.readByte();
    if (info & Bit::Cell)
        m_modal.placementCell.set() = readName(info & Bit::ByNumber);
    const oaName& cell = m_modal.placementCell.get();

    const bool flip = info & Bit::Flip;
    const double magnification = isScaled && (info & Bit::Magnification) ? m_input.readReal() : 1.0;
    double angle = 0;
    // An unscaled placement has its angle in the info byte as a number of quarter turns: a count
    // of 3 gives 270 degrees.
    if (!isScaled)
        angle = 90.0 * (info & Bit::Turns) / Bit::OneTurn;
    else if (info & Bit::Angle)
        angle = m_input.readReal();
    // NaN compares false with everything, so the test for a positive magnification would let it
    // through without isfinite.
    if (!std::isfinite(angle) || !std::isfinite(magnification) || magnification <= 0)
        cppThrow("a placement's magnification or angle makes no sense");

    Site site;
    site.origin.x = readCoordinate(info & Bit::X, m_modal.placementX);
    site.origin.y = readCoordinate(info & Bit::Y, m_modal.placementY);
    site.repetition = readRepetition(info & Bit::Repetition);
    // Names may still be incomplete in the first pass, so return before resolve. As deliverCopies
    // is not reached, the properties must be read here.
    if (!isDelivering())
        return readProperties();

    const std::string& name = resolve(cell, m_names.cellNames);
    const std::optional<Array> array = arrayOf(site.repetition);
    if (!array) {
        return deliverCopies(site, 1, name.size(), [&](int32_t x, int32_t y) {
            m_reader.oaPlaceCell(name.c_str(), x, y, flip, angle, magnification);
        });
    }
    // A receiver may have to cut a large array into pieces.
    constexpr uint64_t pieceSide = 16384;
    // The charge is the number of pieces, not of cells: 40000 columns by 100 rows cost (2 + 1) *
    // (0 + 1) = 3.
    spend(array->columns / pieceSide + 1, array->rows / pieceSide + 1);
    // Called for the range check alone. The reader gets just origin, counts and pitches, so the
    // far corner is tested here; if it and the origin fit, so does everything between.
    oaCoordinate(site.origin.x + (array->columns - 1) * array->columnPitch);
    oaCoordinate(site.origin.y + (array->rows - 1) * array->rowPitch);
    // The site is passed without its repetition, so the array goes out in one call and its
    // properties once.
    deliverCopies({site.origin}, 1, name.size(), [&](int32_t x, int32_t y) {
        m_reader.oaPlaceArray(name.c_str(), x, y, array->columns, array->rows,
                              oaCoordinate(array->columnPitch), oaCoordinate(array->rowPitch), flip, angle,
                              magnification);
    });
}

void oaParser::readTextElement()
{
    const unsigned info = readInfo(0x80);
    if (info & Info::String)
        m_modal.textString.set() = readName(info & Info::ByNumber);
    const oaName& string = m_modal.textString.get();
    const uint32_t layer = readField(info & Info::Layer, m_modal.textLayer);
    const uint32_t type = readField(info & Info::Datatype, m_modal.textType);
    const Site site = readSite(info, m_modal.textX, m_modal.textY);
    if (!isDelivering())
        return readProperties();

    const std::string& text = resolve(string, m_names.textStrings);
    // The text length adds to the cost of each copy, so a long string repeated often is charged
    // accordingly.
    deliverCopies(site, 1, text.size(),
                  [&](int32_t x, int32_t y) { m_reader.oaText(text.c_str(), layer, type, x, y); });
}

void oaParser::readRectangle()
{
    const unsigned info = m_input.readByte();
    // A square takes its height from its width, so a separate height would contradict it.
    if ((info & Info::Square) && (info & Info::Height))
        cppThrow("a square has a height of its own");
    const LayerPair on = readLayer(info);
    const uint32_t width = readField(info & Info::Width, m_modal.width);
    // Storing the width as the modal height makes readField below return it, and later records
    // inherit it as well.
    if (info & Info::Square)
        m_modal.height.set() = width;
    const uint32_t height = readField(info & Info::Height, m_modal.height);
    deliverCopies(readSite(info), 1, 0, [&](int32_t x, int32_t y) {
        m_reader.oaRectangle(on.layer, on.datatype, x, y, width, height);
    });
}

void oaParser::readPolygon()
{
    const unsigned info = readInfo(0xc0);
    const LayerPair on = readLayer(info);
    const std::vector<oaPoint>& points = readPoints(info, m_modal.polygonPoints, true);
    // A polygon weighs as much as its number of points, but at least 1, so that copies of an empty
    // list are still charged.
    deliverCopies(readSite(info), std::max<size_t>(points.size(), 1), 0, [&](int32_t x, int32_t y) {
        placePoints(points, x, y);
        m_reader.oaPolygon(on.layer, on.datatype, points.size(), m_xs.data(), m_ys.data());
    });
}

void oaParser::readPath()
{
    const unsigned info = m_input.readByte();
    const LayerPair on = readLayer(info);
    // Must precede the extensions, which may be derived from the half-width just read.
    const uint32_t halfWidth = readField(info & Info::HalfWidth, m_modal.halfWidth);
    if (info & Info::Extensions) {
        const unsigned scheme = m_input.readCode(0x0fU, "extension scheme");
        // The upper two bits describe the start and the lower two the end: scheme 11 splits into 2
        // and 3. An explicit start value comes before an explicit end value in the input.
        readExtension(scheme / 4, m_modal.startExtension);
        readExtension(scheme % 4, m_modal.endExtension);
    }
    const int32_t start = m_modal.startExtension.get();
    const int32_t end = m_modal.endExtension.get();
    const std::vector<oaPoint>& points = readPoints(info, m_modal.pathPoints, false);
    deliverCopies(readSite(info), std::max<size_t>(points.size(), 1), 0, [&](int32_t x, int32_t y) {
        placePoints(points, x, y);
        m_reader.oaPath(on.layer, on.datatype, halfWidth, start, end, points.size(), m_xs.data(),
                        m_ys.data());
    });
}

void oaParser::readTrapezoid(oaRecord record)
{
    const unsigned info = m_input.readByte();
    const LayerPair on = readLayer(info);
    const uint32_t width = readField(info & Info::Width, m_modal.width);
    const uint32_t height = readField(info & Info::Height, m_modal.height);
    // The plain record holds both deltas, A first; the other two hold one each, and the absent
    // delta is 0.
    const int32_t deltaA = record != oaRecord::TrapezoidB ? oaCoordinate(m_input.readSigned()) : 0;
    const int32_t deltaB = record != oaRecord::TrapezoidA ? oaCoordinate(m_input.readSigned()) : 0;
    deliverCopies(readSite(info), 1, 0, [&](int32_t x, int32_t y) {
        m_reader.oaTrapezoid(on.layer, on.datatype, x, y, width, height, deltaA, deltaB,
                             info & Info::Vertical);
    });
}

void oaParser::readCTrapezoid()
{
    const unsigned info = m_input.readByte();
    const LayerPair on = readLayer(info);
    const uint32_t type = readField(info & Info::Type, m_modal.trapezoidType);
    // The sides are stored without readField, because which modal values are needed depends on the
    // type.
    if (info & Info::Width)
        m_modal.width.set() = m_input.readSize();
    if (info & Info::Height)
        m_modal.height.set() = m_input.readSize();

    const Implied implied = impliedSide(type);
    // An implied side overrides one the record states. Type 20 with height 30 gives width 60; type
    // 22 with width 30 gives height 60; type 16 with width 40 gives height 40.
    const uint32_t width =
        implied == Implied::WidthIsTwiceHeight ? twice(m_modal.height.get()) : m_modal.width.get();
    const uint32_t height = implied == Implied::HeightIsWidth        ? width
                            : implied == Implied::HeightIsTwiceWidth ? twice(width)
                                                                     : m_modal.height.get();
    // Later records that omit a side must inherit the implied one.
    m_modal.width.set() = width;
    m_modal.height.set() = height;
    deliverCopies(readSite(info), 1, 0, [&](int32_t x, int32_t y) {
        m_reader.oaCTrapezoid(on.layer, on.datatype, x, y, width, height, type);
    });
}

void oaParser::readCircle()
{
    const unsigned info = readInfo(0xc0);
    const LayerPair on = readLayer(info);
    const uint32_t radius = readField(info & Info::Radius, m_modal.radius);
    // The reader says how many points a circle counts for, and each copy is charged that many.
    deliverCopies(readSite(info), m_reader.oaCirclePoints(), 0,
                  [&](int32_t x, int32_t y) { m_reader.oaCircle(on.layer, on.datatype, x, y, radius); });
}

/// XELEMENT and XGEOMETRY mean something only to their writer, but the latter sets modal variables.
void oaParser::skipExtension(oaRecord record)
{
    // For XELEMENT, info stays 0, so none of the optional fields below is taken from the input.
    const unsigned info = record == oaRecord::XGeometry ? readInfo(0xe0) : 0;
    m_input.readUnsigned();
    if (info & Info::Layer)
        m_modal.layer.set() = m_input.readSize();
    if (info & Info::Datatype)
        m_modal.datatype.set() = m_input.readSize();
    m_input.readString();
    // The result is dropped; the call moves the input on and updates the modal position and
    // repetition.
    readSite(info);
    readProperties();
    // The flag is touched only in the contents pass, so the warning appears once however many
    // records are skipped.
    if (isDelivering() && !std::exchange(m_hasSkippedExtension, true))
        m_reader.oaWarn("XELEMENT and XGEOMETRY records are skipped\n");
}

unsigned oaParser::readInfo(unsigned reservedBits)
{
    const unsigned info = m_input.readByte();
    if (info & reservedBits)
        cppThrow("a reserved bit of an info byte is set");
    return info;
}

uint32_t oaParser::readField(bool isPresent, oaModalUnsignedInt& modal)
{
    return isPresent ? modal.set() = m_input.readSize() : modal.get();
}

int32_t oaParser::readCoordinate(bool isPresent, oaModalSignedInt& modal)
{
    // The right side is evaluated before set(), so get() sees the previous value. In relative mode
    // a distance of -30 after 100 gives 70; in absolute mode it gives -30.
    if (isPresent)
        modal.set() = oaCoordinate(m_input.readDistance() + (m_modal.isRelative ? modal.get() : 0));
    return modal.get();
}

void oaParser::readExtension(unsigned scheme, oaModalSignedInt& modal)
{
    switch (oaExtension(scheme)) {
    case oaExtension::Reuse:
        break;
    case oaExtension::Flush:
        modal.set() = 0;
        break;
    case oaExtension::HalfWidth:
        // Copies the present value: if a later path changes the half-width but reuses the
        // extension, the extension keeps the old length.
        modal.set() = oaCoordinate(m_modal.halfWidth.get());
        break;
    case oaExtension::Explicit:
        modal.set() = oaCoordinate(m_input.readSigned());
        break;
    }
}

oaParser::LayerPair oaParser::readLayer(unsigned info)
{
    // Braces fix the evaluation order from left to right, so the layer is read before the
    // datatype.
    return {readField(info & Info::Layer, m_modal.layer), readField(info & Info::Datatype, m_modal.datatype)};
}

const std::vector<oaPoint>& oaParser::readPoints(unsigned info, oaModalPointList& modal, bool isPolygon)
{
    if (info & Info::PointList)
        m_input.readPointList(modal.set(), isPolygon);
    // The reference points into the modal variable and holds until a later record sets a new list.
    return modal.get();
}

const oaRepetition* oaParser::readRepetition(bool isPresent)
{
    if (!isPresent)
        return nullptr;
    // An empty result means that the previous repetition applies again, so the modal value stays
    // as it is.
    if (std::optional<oaRepetition> given = m_input.readRepetition())
        m_modal.repetition.set() = std::move(*given);
    return &m_modal.repetition.get();
}

oaParser::Site oaParser::readSite(unsigned info, oaModalSignedInt& x, oaModalSignedInt& y)
{
    // The braces matter: they guarantee that X, Y and repetition are read in this order, which
    // function arguments would not.
    return {{readCoordinate(info & Info::X, x), readCoordinate(info & Info::Y, y)},
            readRepetition(info & Info::Repetition)};
}

void oaParser::placePoints(const std::vector<oaPoint>& points, int32_t x, int32_t y)
{
    // The buffers are shared by all polygons and paths and only grow, so they may hold stale
    // points past the end. Callers must pass points.size() as the count, not the buffer size.
    if (m_xs.size() < points.size()) {
        m_xs.resize(points.size());
        m_ys.resize(points.size());
    }
    for (size_t i = 0; i < points.size(); ++i) {
        m_xs[i] = oaCoordinate(x + points[i].x);
        m_ys[i] = oaCoordinate(y + points[i].y);
    }
}
