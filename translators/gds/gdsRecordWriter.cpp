/*
 * Encodes values as big-endian GDS records and hands them to an output that either streams them or
 * keeps them in memory. Apart from beginElement(), which assembles three records of fixed size, a
 * method writes a header with the data size first and then exactly that many bytes, so the size
 * has to be known in advance. Nothing is kept between calls but the reference to the output, which
 * leaves the order of records to the caller. Reals are converted to the format's base-16 floating
 * point on the way.
 */
#include "translators/gds/gdsRecordWriter.h"

#include "libcpp/cpp_exception.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <utility>

namespace io::gds {
namespace {

/// The exponent of the smallest power of 16 that is above a finite magnitude.
int smallestPowerAbove(double magnitude)
{
    // The shift rounds down for negative exponents too, where a division would round towards zero.
    // For 0.001, ilogb gives -10, the shift -3 and the result -2: 16^-2 is about 0.0039 and 16^-3
    // already lies below the value.
    return (std::ilogb(magnitude) >> 2) + 1;
}

// The result has the sign in the top bit, then seven bits of biased exponent of 16, then a
// fraction of 56 bits.
uint64_t encodeReal(double value)
{
    // Zero has no leading digit from which an exponent could be taken; it is written as all zero
    // bits.
    if (value == 0)
        return 0;
    // A whole number below 2^28, such as an angle, has an exact mantissa that is quickly shifted into place.
    if (const double magnitude = std::abs(value); magnitude < 1 << 28 && magnitude == std::trunc(magnitude)) {
        const auto whole = static_cast<uint64_t>(magnitude);
        // This counts hexadecimal digits. 90 is 0x5A with 7 bits, which gives 2 digits, and the
        // shift by 48 puts 5A right behind the exponent: 0x5A/256 * 16^2 is 90.
        const int exponent = (std::bit_width(whole) + 3) >> 2;
        return uint64_t(value < 0 ? 0x80 : 0) << 56 | uint64_t(exponent + exponentBias) << 56 |
               whole << (56 - 4 * exponent);
    }
    if (!holdsReal(value))
        db::errorNoPrompt("gdsWriteReal : overflow\n");
    // Infinity and NaN have no digits to write, so after the message a magnitude of 1 takes their
    // place.
    const double magnitude = std::isfinite(value) ? std::abs(value) : 1;
    const int exponent = smallestPowerAbove(magnitude);
    const int biased = exponent + exponentBias;

    // The mask keeps an exponent that is out of range away from the sign bit.
    uint64_t bits = (value < 0 ? 0x80 : 0) | (biased & 0x7f);
    double fraction = std::ldexp(magnitude, -4 * exponent);
    // Each round moves the next eight bits of the fraction in front of the point. A remainder
    // below 1e-9 is taken for rounding noise and cleared, so the bytes after it become zero.
    for (int i = 0; i < 7; ++i) {
        double byte = 0;
        fraction = std::modf(fraction * 256, &byte);
        if (fraction < 1e-9)
            fraction = 0;
        bits = bits << 8 | static_cast<uint8_t>(byte);
    }
    return bits;
}

} // namespace

bool holdsReal(double value)
{
    if (value == 0)
        return true;
    // For infinity and NaN ilogb gives no usable exponent, which is why std::isfinite is asked as
    // well.
    const int biased = smallestPowerAbove(std::abs(value)) + exponentBias;
    return std::isfinite(value) && biased >= 0 && biased <= 0x7f;
}

template <class Output>
void BasicRecordWriter<Output>::refuseLength()
{
    // writeHeader() calls this before it writes anything, so a refused record leaves no partial
    // bytes in the output.
    cppThrow("Assertion failed: len < cppMaxUInt16\n");
}

template <class Output>
void BasicRecordWriter<Output>::beginElement(Record element, Record typeRecord, cdb::GdsPair pair)
{
    // Three records of millions of elements, in one write. The bytes are put together in two registers:
    // built a byte at a time in memory, they would be read back in larger pieces than they were stored in,
    // which stalls the processor.
    const auto shortRecord = [](Record type, int16_t value) {
        // Six bytes in the low end of the word: length, type, data type and value. The cast to
        // uint16_t keeps the sign of a negative value from spreading into the fields above.
        return uint64_t(headerSize + 2) << 32 | uint64_t(uint8_t(type)) << 24 |
               uint64_t(uint8_t(DataType::Short)) << 16 | uint16_t(value);
    };
    // The 16 bytes split inside the LAYER record: the first word takes the element's header and
    // LAYER's own header, the second LAYER's value and the whole type record.
    const uint64_t first = uint64_t(headerSize) << 48 | uint64_t(uint8_t(element)) << 40 |
                           uint64_t(uint8_t(DataType::None)) << 32 |
                           shortRecord(Record::Layer, pair.layer) >> 16;
    const uint64_t second =
        shortRecord(Record::Layer, pair.layer) << 48 | shortRecord(typeRecord, pair.datatype);
    const uint64_t words[] = {bigEndian(first), bigEndian(second)};
    char bytes[sizeof(words)];
    std::memcpy(bytes, words, sizeof(words));
    m_stream.write({bytes, sizeof(bytes)});
}

template <class Output>
void BasicRecordWriter<Output>::writeColRow(int columns, int rows)
{
    writeHeader(Record::ColRow, DataType::Short, 4);
    writeBigEndian<2>(columns);
    writeBigEndian<2>(rows);
}

template <class Output>
void BasicRecordWriter<Output>::writeDates(Record type, const cdb::Date& first, const cdb::Date& second)
{
    writeHeader(type, DataType::Short, 2 * (first.size() + second.size()));
    for (const cdb::Date& date : {first, second}) {
        for (const uint8_t field : date)
            writeBigEndian<2>(field);
    }
}

template <class Output>
void BasicRecordWriter<Output>::writeReals(Record type, std::initializer_list<double> values)
{
    writeHeader(type, DataType::Real, 8 * values.size());
    for (const double value : values)
        writeBigEndian<8>(encodeReal(value));
}

template <class Output>
void BasicRecordWriter<Output>::writeString(Record type, std::string_view text)
{
    // Records have an even length, so "ABC" is stored as four bytes, the last a zero that the
    // header counts too.
    const size_t padding = text.size() % 2;
    writeHeader(type, DataType::String, text.size() + padding);
    m_stream.write(text);
    if (padding)
        m_stream.putc(0);
}

template <class Output>
void BasicRecordWriter<Output>::writePoints(cdb::PointSpan points, bool closed)
{
    writeHeader(Record::XY, DataType::Long, pointSize * (points.size() + closed));
    // The points go to the stream in batches, which spares it a check for room at each one.
    char batch[64 * pointSize];
    size_t used = 0;
    const auto put = [&](cdb::Point point) {
        const uint64_t value = bigEndian(uint64_t(uint32_t(point.x)) << 32 | uint32_t(point.y));
        std::memcpy(batch + used, &value, pointSize);
        used += pointSize;
        // The size is taken and reset in one step. With 65 points, 64 go out here and the last one
        // with the write after the loop.
        if (used == sizeof(batch))
            m_stream.write({batch, std::exchange(used, 0)});
    };
    for (const cdb::Point point : points)
        put(point);
    // `closed` needs at least one point, as the first is repeated.
    if (closed)
        put(points.front());
    m_stream.write({batch, used});
}

template <class Output>
void BasicRecordWriter<Output>::writeTransform(orient_t orient, double magnification)
{
    writeBits(Record::Strans, isMirrored(orient) ? reflected : 0);
    if (magnification != 1)
        writeReals(Record::Mag, {magnification});
    if (quarterTurns(orient) != 0)
        writeReals(Record::Angle, {double(orientToDegrees(orient))});
}

// The member templates are defined in this source file, so an output type can only be linked if it
// is instantiated here.
template class BasicRecordWriter<cppStreamWriter>;
template class BasicRecordWriter<EncodedRecords>;

} // namespace io::gds
