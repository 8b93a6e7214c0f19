// The records within an element.
#include "translators/gds/gdsReader.h"

#include "libcpp/cpp_exception.h"

#include <cmath>

namespace io::gds {
namespace {

// Gives each record type one bit of a 64-bit word, so that testing for membership takes one AND. A
// type of value 5 yields 32. Types must lie below 64, since a wider shift is undefined.
template <class... Records>
constexpr uint64_t setOf(Records... types)
{
    return ((uint64_t(1) << uint8_t(types)) | ...);
}

struct Grammar {
    const char* name;
    /// The records that the element takes; others are skipped.
    uint64_t records;

    // The range test has to come first: `setOf` may not shift by 64 or more. A type that high is
    // refused, and so skipped.
    bool takes(Record type) const { return uint8_t(type) < 64 && (records & setOf(type)); }
};

// Rows are found by position, so they must stay in the order of `ElementKind`, which starts at 1:
// Text, 6, takes row 5. The table is static because callers keep references into it.
const Grammar& grammarOf(ElementKind kind)
{
    using R = Record;
    constexpr uint64_t common = setOf(R::XY, R::PropAttr, R::PropValue);
    constexpr uint64_t placed = common | setOf(R::Strans, R::Mag, R::Angle);
    static constexpr Grammar grammars[] = {
        {"BOUNDARY", common | setOf(R::Layer, R::DataType)},
        {"PATH", common | setOf(R::Layer, R::DataType, R::PathType, R::Width, R::BgnExtn, R::EndExtn)},
        {"BOX", common | setOf(R::Layer, R::BoxType)},
        {"SREF", placed | setOf(R::Sname)},
        {"AREF", placed | setOf(R::Sname, R::ColRow)},
        {"TEXT", placed | setOf(R::Layer, R::TextType, R::Presentation, R::Width, R::String)},
    };
    return grammars[int(kind) - int(ElementKind::Boundary)];
}

} // namespace

// Clears the buffers instead of replacing them, so `points` keeps its capacity from one element to
// the next. `columns` and `rows` are not reset either; they count only while `recordsSeen` holds
// the ColRow bit.
void Element::begin(ElementKind newKind)
{
    kind = newKind;
    recordsSeen = 0;
    points.clear();
    spread = 0;
    stroke = {};
    text.clear();
    structureInFile.clear();
    placedBefore = nullptr;
    align = db_TextAlign::LeftTop;
    hasUnknownJustification = false;
    isReflected = false;
    turns = 0;
    magnification = 1;
    properties.clear();
}

const char* Element::name() const
{
    return grammarOf(kind).name;
}

void Element::measure(std::span<const cdb::Point> added)
{
    // Unsigned addition maps the range from -2^30 up to, but not including, 2^30 onto values below
    // 2^31. So -5 becomes 2^30 - 5, while 2^30 becomes 2^31 and -2^30 - 1 wraps to 2^32 - 1; both
    // set the top bit. Since bits are or'ed in and stay until `begin`, one comparison in `isNear`
    // covers all points of the element.
    for (const cdb::Point point : added)
        spread |= (uint32_t(point.x) + nearReach) | (uint32_t(point.y) + nearReach);
}

// Gathers records into `m_element` until ENDEL, and only then has `gdsEndElem` act on them, so the
// records between may come in any order that their handlers allow.
void Reader::gdsReadElement(ElementKind kind)
{
    const Grammar& grammar = grammarOf(kind);
    dump('\t', grammar.name);
    m_element.begin(kind);
    while (gdsReadRecord() != Record::EndEl) {
        if (grammar.takes(m_records.type())) {
            // The bit is set before the handler runs, so that a handler can take it back, as
            // `gdsReadColRow` does for a record it cannot read.
            m_element.recordsSeen |= setOf(m_records.type());
            gdsReadElementRecord();
        } else {
            skipRecord();
        }
    }
    dump("\tEnd of Element");
    gdsEndElem();
    checkByteCount();
    // A PROPVALUE in the next element must not fall under an attribute number left over from this
    // one.
    m_attribute = 0;
}

// The cases cover every record that some row of `grammarOf` admits, which is what makes the
// default unreachable. A record added to a row needs a case here too.
void Reader::gdsReadElementRecord()
{
    switch (m_records.type()) {
    case Record::Layer:
        return gdsReadLayerField(m_element.layer, "gdsReadLayer", "\t\tLayer : ");
    case Record::DataType:
        return gdsReadLayerField(m_element.datatype, "gdsReadDataType", "\t\tDataType : ");
    case Record::TextType:
        return gdsReadLayerField(m_element.textType, "gdsReadTextType", "\t\tText Type : ");
    case Record::BoxType:
        return gdsReadBoxType();
    case Record::XY:
        return gdsReadXY();
    case Record::PathType:
        return gdsReadPathType();
    case Record::Width:
        return gdsReadPathWidth();
    case Record::BgnExtn:
        return gdsReadBegExt();
    case Record::EndExtn:
        return gdsReadEndExt();
    case Record::Presentation:
        return gdsReadPresentation();
    case Record::String:
        return gdsReadTextString();
    case Record::Strans:
        return gdsReadStrans();
    case Record::Mag:
        return gdsReadMag();
    case Record::Angle:
        return gdsReadAngle();
    case Record::Sname:
        return gdsReadSname();
    case Record::ColRow:
        return gdsReadColRow();
    case Record::PropAttr:
        return gdsReadPropAttr();
    case Record::PropValue:
        return gdsReadElementProperty();
    default:
        cppUnreachable();
    }
}

bool Reader::checkLength(size_t size, const char* handler) const
{
    // A record that is too short is reported in any case, one that is too long only under the
    // `check` option. The long one still counts as readable: with `size` 2 and 4 bytes of data,
    // the handler takes the first 2.
    const size_t length = m_records.data().size();
    if (length < size || (length > size && m_options.check))
        db::error("Record length %zu != %zu in %s\n", length, size, handler);
    return length >= size;
}

void Reader::checkByteCount() const
{
    if (!m_records.data().empty())
        db::error("readGds : %zu bytes remaining in record %d\n", m_records.data().size(),
                  int(m_records.type()));
}

// Layers

void Reader::gdsReadLayerField(int16_t& field, const char* handler, const char* title)
{
    // Any length but 2 leaves the field alone, and since `Element::begin` does not reset it, the
    // value of an earlier element stands in.
    if (m_records.data().size() == 2) {
        field = static_cast<int16_t>(m_records.readShort());
        return dump(title, field);
    }
    // The length is already known to be wrong here, so `checkLength` is called for its message and
    // its result is dropped.
    if (m_options.check && m_records.type() == Record::TextType)
        checkLength(2, handler);
    else if (m_options.check)
        db::warn("record length != 2 in %s\n", handler);
    m_records.report("a layer or type cannot be read, and that of the element before is taken");
}

void Reader::gdsReadBoxType()
{
    if (!checkLength(2, "gdsReadBoxType"))
        return;
    m_element.boxType = static_cast<int16_t>(m_records.readShort());
    dump("\t\tBox Type : ", m_element.boxType);
}

// Coordinates and sizes

double Reader::inRange(double scaled) const
{
    // The test is made on the double, before callers narrow it, because converting a double beyond
    // the range of int is undefined.
    if (!dbFits(scaled))
        m_records.fail("a value is out of range after scaling");
    return scaled;
}

int Reader::userScaled(int value) const
{
    return dbTruncate(inRange(value * m_options.scale));
}

// Tells whether truncation in `userScaled` lost anything. With a scale of 0.5, 8 becomes 4 and
// scales back to 8, but 7 becomes 3 and comes back as 6.
bool Reader::scalesBack(int scaled, int original) const
{
    return dbTruncate(scaled / m_options.scale) == original;
}

void Reader::checkBufSize(size_t count)
{
    std::vector<cdb::Point>& points = m_element.points;
    if (count < points.capacity())
        return;
    // Adding 1 before rounding up to a power of two keeps the capacity above `count`, even when
    // `count` is a power of two itself: 100 and 8192 both give 16384, and 16384 gives 32768.
    points.reserve(std::bit_ceil(std::max<size_t>(count, 8192) + 1));
    if (m_options.debug)
        db::msgNoPrompt("Resizing coord buffers to %zu\n", points.capacity());
}

void Reader::gdsReadXY()
{
    std::vector<cdb::Point>& points = m_element.points;
    // An element may have several XY records, whose points are appended, so room is needed for the
    // old points and the new ones together.
    checkBufSize(points.size() + m_records.data().size() / pointSize);
    const std::span<cdb::Point> added = m_records.readPoints(points);
    // Conversion is skipped when it would change nothing. A dump rules that out, because
    // `convertPoint` is also what writes the points.
    const bool isTakenAsItIs =
        m_unitScale == 1 && m_offset == cdb::Point() && m_options.scale == 1 && !m_dump;
    if (!isTakenAsItIs) {
        for (cdb::Point& point : added)
            point = convertPoint(point.x, point.y);
    }
    // This follows the conversion because `spread` must describe the coordinates as stored, not as
    // they stand in the file.
    m_element.measure(added);
    checkByteCount();
}

// The order matters: file units to library units, then the offset, then the user's scale, which
// therefore multiplies the offset too. With a unit scale of 0.5, an offset of 10 and a scale of 2,
// 1500 becomes 750, 760 and finally 1520. The offset is passed as a double so that the sum cannot
// overflow before `inRange` sees it.
cdb::Point Reader::convertPoint(int x, int y)
{
    const auto shifted = [this](int value, double offset) {
        return static_cast<int>(inRange(dbTruncate(inRange(value * m_unitScale)) + offset));
    };
    x = shifted(x, m_offset.x);
    y = shifted(y, m_offset.y);
    dump("\t\t\t(", x, " , ", y, ")");

    const cdb::Point point(userScaled(x), userScaled(y));
    // A point that the user's scale cannot carry exactly stops the read, as moving it would
    // distort the shape; for path sizes, `userScaledSize` only warns.
    if (!scalesBack(point.x, x))
        cppThrow("Rounding occuring while scaling X data.");
    if (!scalesBack(point.y, y))
        cppThrow("Rounding occuring while scaling Y data.");
    return point;
}

int Reader::readSize()
{
    // Sizes take no offset, being lengths, and are rounded where coordinates are truncated: 7 at a
    // unit scale of 0.25 is 1.75 and gives 2.
    return dbRound(inRange(m_records.readLong() * m_unitScale));
}

int Reader::userScaledSize(int size, const char* name) const
{
    const int scaled = userScaled(size);
    if (!scalesBack(scaled, size))
        db::warnNoPrompt("Rounding occuring while scaling path %s\n", name);
    return scaled;
}

// Paths

void Reader::gdsReadPathType()
{
    if (!checkLength(2, "gdsReadPathType"))
        return;
    m_element.stroke.style = cdb::PathStyle(m_records.readShort());
    dump("\t\tPathType : ", int(m_element.stroke.style));
}

void Reader::gdsReadPathWidth()
{
    if (!checkLength(4, "gdsReadPathWidth"))
        return;
    const int size = readSize();
    int& width = m_element.stroke.width = userScaledSize(size, "width");
    if (width < 0) {
        db::warnNoPrompt("Negative path width %d for %s on layer %d\n", size, m_element.name(),
                         m_element.layer);
        // Negated as a double, since the lowest int has no positive counterpart and negating it as
        // an int would overflow. A width of -200 is stored as 200.
        width = static_cast<int>(inRange(-double(width)));
    }
    dump("\t\tPath Width : ", width);
}

void Reader::gdsReadBegExt()
{
    if (!checkLength(4, "gdsReadBegExt"))
        return;
    m_element.stroke.beginExt = userScaledSize(readSize(), "begExt");
    dump("\t\tBegin Extension : ", m_element.stroke.beginExt);
}

void Reader::gdsReadEndExt()
{
    if (!checkLength(4, "gdsReadEndExt"))
        return;
    m_element.stroke.endExt = userScaledSize(readSize(), "endExt");
    dump("\t\tEnd Extension : ", m_element.stroke.endExt);
}

// Texts and references

void Reader::gdsReadPresentation()
{
    if (!checkLength(2, "gdsReadPresentation"))
        return;
    const uint16_t bits = m_records.readShort();
    dump("\t\tPresentation : ", bits);
    // A field of 3 means nothing, yet some editors write it; the text is reported at its end, by name.
    int horizontal = bits & 3;
    // Bits 0 and 1 hold the horizontal field, bits 2 and 3 the vertical one; higher bits are
    // ignored. So 9 gives 1 and 2, while 13 gives 1 and 3, and that 3 becomes 0 below.
    int vertical = bits >> 2 & 3;
    m_element.hasUnknownJustification = horizontal == 3 || vertical == 3;
    horizontal %= 3;
    vertical %= 3;
    m_element.align = makeAlign(horizontal, vertical);
}

void Reader::gdsReadTextString()
{
    // Shares `text` with the structure name of references; no kind of element takes both STRING
    // and SNAME.
    m_records.readString(m_element.text);
    dump("\t\tText : ", m_element.text);
}

void Reader::gdsReadStrans()
{
    if (!checkLength(2, "gdsReadStrans"))
        return;
    const uint16_t bits = m_records.readShort();
    m_element.isReflected = bits & reflected;
    dump("\t\tstrans : ", bits);
    if (m_dump && (bits & (absoluteMag | absoluteAngle))) {
        dump("\t\tabsMag : ", bits & absoluteMag, " absAngle : ", bits & absoluteAngle);
        db::warnNoPrompt("absMag / absAngle found, not supported\n");
    }
}

void Reader::gdsReadMag()
{
    if (!checkLength(8, "gdsReadMag"))
        return;
    m_element.magnification = m_records.readDouble();
    dumpNumber("\t\tMagnification : ", m_element.magnification);
}

void Reader::gdsReadAngle()
{
    if (!checkLength(8, "gdsReadAngle"))
        return;
    const double angle = m_records.readDouble();
    dumpNumber("\t\tAngle : ", angle);
    const int degrees = dbTruncate(angle);
    // Whole quarter turns from -360 to 360 are taken, so `turns` runs from -4 to 4: 270 gives 3
    // and -90 gives -1. An angle of 45 warns and leaves `turns` as it was, 0 unless an earlier
    // ANGLE set it; 90.3 warns as well, but is taken as 90.
    const bool isQuarterTurn = degrees % 90 == 0 && degrees >= -360 && degrees <= 360;
    if (isQuarterTurn)
        m_element.turns = degrees / 90;
    if (!isQuarterTurn || std::abs(angle - degrees) > 1e-6) {
        db::warnNoPrompt("Unsupported rotation %3.3f for %s %s\n", angle,
                         m_element.kind == ElementKind::Text ? "text" : "inst", m_element.text.c_str());
    }
}

void Reader::gdsReadSname()
{
    const std::string_view asInFile = m_records.data();
    // Must precede the lookup: once a cell has been moved aside, the remembered names may stand
    // for other cells.
    if (m_cells.moves() != m_placedMoves) {
        m_placed.clear();
        m_placedMoves = m_cells.moves();
    }
    // A hit sets `placedBefore`, which points into `m_placed` and is valid only while the entry
    // stays there. A miss leaves it null and keeps the raw name in `structureInFile`.
    if (const auto found = m_placed.find(asInFile); found != m_placed.end()) {
        m_records.skipData();
        m_element.text = found->second.structure;
        m_element.placedBefore = &found->second;
    } else {
        m_element.structureInFile = asInFile;
        m_element.text = m_cells.cellNameOf(m_records.readString(m_element.text), m_element.text);
    }
    dump("\t\tStructure Name : ", m_element.text);
    if (m_options.debug)
        db::msgNoPrompt("Process struct %s\n", m_element.text.c_str());
}

void Reader::gdsReadColRow()
{
    if (!checkLength(4, "gdsReadColRow")) {
        // Without its bit the element counts as having no COLROW, so the columns and rows of an
        // earlier array are not mistaken for its own.
        m_element.recordsSeen &= ~setOf(Record::ColRow);
        return;
    }
    m_element.columns = m_records.readShort();
    m_element.rows = m_records.readShort();
    dump("\t\tColumns : ", m_element.columns, " Rows : ", m_element.rows);
}

// Properties

void Reader::gdsReadPropAttr()
{
    if (!checkLength(2, "gdsReadPropAttr"))
        return;
    // Holds for the PROPVALUE records that follow, until another PROPATTR or the end of the
    // element.
    m_attribute = m_records.readShort();
    dump("\t\tAttribute Number : ", m_attribute);
}

std::string Reader::gdsReadPropValue()
{
    std::string value;
    m_records.readString(value);
    dump("\t\tProperty Value : ", value);
    return value;
}

void Reader::gdsReadElementProperty()
{
    std::string value = gdsReadPropValue();
    // Goes first because `value` may be moved from below.
    addCellProperty(value);
    // The element keeps only what names it, so that a file that repeats properties cannot fill memory.
    if (!m_options.attributes.carriesName(m_attribute))
        return;
    auto& properties = m_element.properties;
    const auto same = std::ranges::find(properties, m_attribute, &std::pair<uint16_t, std::string>::first);
    if (same != properties.end())
        same->second = std::move(value);
    else
        properties.emplace_back(m_attribute, std::move(value));
}

// Builds a property of the cell from separate attributes: one gives the name, a later one the
// typed value. The name is kept after use, and a value that comes before any name is dropped.
// Attributes without a case are ignored.
void Reader::addCellProperty(const std::string& value)
{
    if (!m_options.readProperties || !m_view || m_ignoresStructure)
        return;
    // Generic so that `dbAddProp` receives a string, int, double or bool, according to the case.
    const auto add = [this](const auto& typed) {
        if (m_propertyName)
            m_view->dbAddProp(*m_propertyName, typed);
    };
    switch (PCellAttribute(m_attribute)) {
    case PCellAttribute::Name:
        m_propertyName = value;
        return;
    case PCellAttribute::String:
    case PCellAttribute::Choice:
        return add(value);
    case PCellAttribute::Int:
        return add(cppLeadingNumber<int>(value));
    case PCellAttribute::Number:
        return add(cppLeadingNumber<double>(value));
    case PCellAttribute::Bool:
        return add(cppLeadingNumber<int>(value) != 0);
    case PCellAttribute::Short:
        // The cast wraps to 16 bits before widening again: "40000" is stored as -25536.
        return add(int(static_cast<int16_t>(cppLeadingNumber<int>(value))));
    case PCellAttribute::SuperMaster:
        m_view->pcell.isSuperMaster = true;
        m_view->pcell.name = value;
        return;
    case PCellAttribute::SubMaster:
        m_view->pcell.isSubMaster = true;
        m_view->pcell.name = value;
        return;
    }
}

} // namespace io::gds
