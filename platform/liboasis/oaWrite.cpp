/*
 * Turns calls into the bytes of an OASIS file, record by record, through one `oaOutput` that lives
 * from the header call to the end record. Between the two come the start record and the contents,
 * while the caller notes in `tableOffsets` where the name tables begin, for the end record to
 * write out. In elements, placements and properties the info byte goes first and decides which
 * fields follow; for a field left out, the reader falls back on the modal value. A record call
 * before the header or after the end record throws.
 */
#include "liboasis/oaWrite.h"

#include "liboasis/oaOutput.h"

namespace {

using Info = oaElementInfo;

void putName(oaOutput& out, oaRecord record, std::string_view name, uint32_t refnum)
{
    out.putRecord(record);
    out.putString(name);
    out.putUnsigned(refnum);
}

// Without the `Cell` bit neither number nor name is written, and the reader places the same cell
// as last time; `ByNumber` then has no effect here.
void putPlacedCell(oaOutput& out, oaRecord record, unsigned info, uint32_t refnum, std::string_view name)
{
    out.putRecord(record);
    out.putByte(info);
    if (!(info & oaPlacementInfo::Cell))
        return;
    if (info & oaPlacementInfo::ByNumber)
        out.putUnsigned(refnum);
    else
        out.putString(name);
}

// Kept apart from `putPosition` because placements have their own info bits, `oaPlacementInfo`,
// which must not be tested with those of the elements.
void putPlacementPosition(oaOutput& out, unsigned info, int32_t x, int32_t y)
{
    if (info & oaPlacementInfo::X)
        out.putSigned(x);
    if (info & oaPlacementInfo::Y)
        out.putSigned(y);
}

void putLayer(oaOutput& out, unsigned info, uint32_t layer, uint32_t datatype)
{
    if (info & Info::Layer)
        out.putUnsigned(layer);
    if (info & Info::Datatype)
        out.putUnsigned(datatype);
}

// The head that rectangles, polygons and paths share. A text cannot use it, since its string
// stands between the info byte and the layer.
void beginGeometry(oaOutput& out, oaRecord record, unsigned info, uint32_t layer, uint32_t datatype)
{
    out.putRecord(record);
    out.putByte(info);
    putLayer(out, info, layer, datatype);
}

void putPosition(oaOutput& out, unsigned info, int32_t x, int32_t y)
{
    if (info & Info::X)
        out.putSigned(x);
    if (info & Info::Y)
        out.putSigned(y);
}

void putExtensions(oaOutput& out, uint32_t halfWidth, int32_t start, int32_t end)
{
    // The extension is widened to 64 bits so that the comparison with the unsigned half width
    // keeps its sign: in 32 bits, -1 would equal a half width of 4294967295.
    const auto schemeOf = [halfWidth](int64_t extension) {
        return extension == 0           ? oaExtension::Flush
               : extension == halfWidth ? oaExtension::HalfWidth
                                        : oaExtension::Explicit;
    };
    // One number holds both schemes, the start's times four plus the end's. Explicit values follow
    // it, start first: with a half width of 50, extensions of 50 and 20 write the schemes and then
    // only 20.
    out.putUnsigned(4 * static_cast<uint64_t>(schemeOf(start)) + static_cast<uint64_t>(schemeOf(end)));
    for (const int32_t extension : {start, end}) {
        if (schemeOf(extension) == oaExtension::Explicit)
            out.putSigned(extension);
    }
}

void putDimension(oaOutput& out, uint32_t count)
{
    // The file stores two less than the count, so 2 becomes 0 and 5 becomes 3. A count of 1 would
    // wrap around to 4294967295.
    cppAssert(count >= 2, "a repetition has two copies");
    out.putUnsigned(count - 2);
}

} // namespace

oaWrite::oaWrite() = default;
oaWrite::~oaWrite() = default;

oaOutput& oaWrite::out() const
{
    if (!m_output)
        cppThrow("No OASIS file is open for writing\n");
    return *m_output;
}

uint64_t oaWrite::oaOffset() const
{
    return out().position();
}

void oaWrite::oaWriteHeader()
{
    m_output = std::make_unique<oaOutput>(m_fileName);
    // Offsets of an earlier file must not reach this one's end record, so the caller can fill them
    // in only after this call.
    tableOffsets = {};
    out().putBytes(oaMagic);
}

void oaWrite::oaWriteStartRecord(double unit)
{
    constexpr unsigned offsetsAreAtEnd = 1;
    out().putRecord(oaRecord::Start);
    out().putString(oaFormatVersion);
    out().putReal(unit);
    out().putUnsigned(offsetsAreAtEnd);
}

// Must run outside a CBLOCK, because the padding is worked out from `oaOffset`. The reader tells
// the tables apart only by their order in the list below.
void oaWrite::oaWriteEndRecord()
{
    // Taken before the record's first byte, so that the padding brings the whole record to
    // `oaEndRecordSize`. If the record type and six pairs take 13 bytes, the string gets 16 less
    // than that size: 13, 2 for its length and 1 for the scheme make up the rest.
    const uint64_t start = oaOffset();
    out().putRecord(oaRecord::End);
    const uint64_t extensionNames = 0;
    for (const uint64_t offset : {tableOffsets.cellNames, tableOffsets.textStrings, tableOffsets.propNames,
                                  tableOffsets.propStrings, tableOffsets.layerNames, extensionNames}) {
        out().putUnsigned(m_strict);
        out().putUnsigned(offset);
    }
    // The padding is long enough for its length to take two bytes, and the validation scheme takes one.
    out().putString(std::string(oaEndRecordSize - (oaOffset() - start) - 3, '\0'));
    out().putCode(oaValidation::None);
    out().close();
    m_output.reset();
}

// An offset meant for `tableOffsets` has to be taken before this call.
void oaWrite::oaStartCBlock()
{
    out().compress(true);
}

void oaWrite::oaEndCBlock()
{
    out().compress(false);
}

void oaWrite::oaWriteCellRefRecord(std::string_view name, uint32_t refnum)
{
    putName(out(), oaRecord::NumberedCellName, name, refnum);
}

void oaWrite::oaWriteTextRefRecord(std::string_view text, uint32_t refnum)
{
    putName(out(), oaRecord::NumberedTextString, text, refnum);
}

void oaWrite::oaWritePropRefRecord(std::string_view name, uint32_t refnum)
{
    putName(out(), oaRecord::NumberedPropName, name, refnum);
}

void oaWrite::oaWritePropStringRefRecord(std::string_view string, uint32_t refnum)
{
    putName(out(), oaRecord::NumberedPropString, string, refnum);
}

void oaWrite::oaWriteLayer(std::string_view name, uint32_t layer, uint32_t datatype)
{
    out().putRecord(oaRecord::LayerName);
    out().putString(name);
    for (const uint32_t number : {layer, datatype}) {
        out().putCode(oaIntervalType::Single);
        out().putUnsigned(number);
    }
}

// The name goes out as a number only, and one value at most follows, so `info` must announce just
// that.
void oaWrite::oaWritePropertyRecord(unsigned info, uint32_t nameRefnum, uint64_t value)
{
    out().putRecord(oaRecord::Property);
    out().putByte(info);
    if (info & oaPropertyInfo::Name)
        out().putUnsigned(nameRefnum);
    if (!(info & oaPropertyInfo::ReusesValues)) {
        out().putCode(oaValueType::Unsigned);
        out().putUnsigned(value);
    }
}

void oaWrite::oaWriteCellRecord(uint32_t refnum)
{
    out().putRecord(oaRecord::CellByNumber);
    out().putUnsigned(refnum);
}

void oaWrite::oaWritePlacementRecord(unsigned info, uint32_t refnum, int32_t x, int32_t y,
                                     std::string_view name)
{
    putPlacedCell(out(), oaRecord::Placement, info, refnum, name);
    putPlacementPosition(out(), info, x, y);
}

void oaWrite::oaWritePlacementRecord(unsigned info, uint32_t refnum, int32_t x, int32_t y, double angle,
                                     double magnification, std::string_view name)
{
    putPlacedCell(out(), oaRecord::ScaledPlacement, info, refnum, name);
    // The file wants the magnification before the angle, the reverse of the parameters.
    if (info & oaPlacementInfo::Magnification)
        out().putReal(magnification);
    if (info & oaPlacementInfo::Angle)
        out().putReal(angle);
    putPlacementPosition(out(), info, x, y);
}

// Must directly follow the record that it belongs to, as that record's last field. Three columns
// and two rows are stored as 1 and 0; a single row or column needs one of the other two forms.
// Spacings are unsigned, so the record's position has to be that of the copy with the lowest
// coordinates.
void oaWrite::oaWriteRepetition1(uint32_t columns, uint32_t rows, uint32_t columnSpacing, uint32_t rowSpacing)
{
    out().putCode(oaRepetitionType::Matrix);
    putDimension(out(), columns);
    putDimension(out(), rows);
    out().putUnsigned(columnSpacing);
    out().putUnsigned(rowSpacing);
}

void oaWrite::oaWriteRepetition2(uint32_t columns, uint32_t columnSpacing)
{
    out().putCode(oaRepetitionType::Row);
    putDimension(out(), columns);
    out().putUnsigned(columnSpacing);
}

void oaWrite::oaWriteRepetition3(uint32_t rows, uint32_t rowSpacing)
{
    out().putCode(oaRepetitionType::Column);
    putDimension(out(), rows);
    out().putUnsigned(rowSpacing);
}

void oaWrite::oaWriteTextRecord(unsigned info, uint32_t refnum, uint32_t textLayer, uint32_t textType,
                                int32_t x, int32_t y)
{
    out().putRecord(oaRecord::Text);
    out().putByte(info);
    if (info & Info::String)
        out().putUnsigned(refnum);
    putLayer(out(), info, textLayer, textType);
    putPosition(out(), info, x, y);
}

void oaWrite::oaWriteRectangleRecord(unsigned info, uint32_t layer, uint32_t datatype, int32_t x, int32_t y,
                                     uint32_t width, uint32_t height)
{
    beginGeometry(out(), oaRecord::Rectangle, info, layer, datatype);
    if (info & Info::Width)
        out().putUnsigned(width);
    if (info & Info::Height)
        out().putUnsigned(height);
    putPosition(out(), info, x, y);
}

// The arrays must be valid even without the `PointList` bit, because the first point is also the
// position. Leaving the bit out repeats the last outline at a new place.
void oaWrite::oaWritePolygonRecord(unsigned info, uint32_t layer, uint32_t datatype, size_t count,
                                   const int32_t* xs, const int32_t* ys)
{
    cppAssert(count >= 3, "a polygon has three points");
    beginGeometry(out(), oaRecord::Polygon, info, layer, datatype);
    // The last argument tells a closed outline from the open line of a path.
    if (info & Info::PointList)
        out().putPointList(count, xs, ys, true);
    putPosition(out(), info, xs[0], ys[0]);
}

void oaWrite::oaWritePathRecord(unsigned info, uint32_t layer, uint32_t datatype, uint32_t halfWidth,
                                int32_t startExtension, int32_t endExtension, size_t count, const int32_t* xs,
                                const int32_t* ys)
{
    cppAssert(count >= 2, "a path has two points");
    beginGeometry(out(), oaRecord::Path, info, layer, datatype);
    // The half width precedes the extensions, which may refer to it instead of giving a value.
    if (info & Info::HalfWidth)
        out().putUnsigned(halfWidth);
    if (info & Info::Extensions)
        putExtensions(out(), halfWidth, startExtension, endExtension);
    if (info & Info::PointList)
        out().putPointList(count, xs, ys, false);
    putPosition(out(), info, xs[0], ys[0]);
}
