#pragma once

#include "libcdb/db.h"
#include "libcdb/geometry.h"
#include "libcdb/layer.h"
#include "libcpp/cpp_streamwriter.h"
#include "translators/gds/gdsFormat.h"

#include <cstring>
#include <initializer_list>
#include <string>

namespace io::gds {

/// Records held in memory, to be copied into a stream whole, many times over.
class EncodedRecords {
public:
    void write(std::string_view bytes) { m_bytes += bytes; }
    void putc(int byte) { m_bytes += static_cast<char>(byte); }
    void clear() { m_bytes.clear(); }
    void reserve(size_t bytes) { m_bytes.reserve(bytes); }
    std::string_view bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

/// Whether a real lies within what the format holds, so that writing it gives no message.
bool holdsReal(double value);

/// Puts records together, into a `cppStreamWriter` or into `EncodedRecords`. Data that does not fit a
/// record throws, so a length never wraps.
template <class Output>
class BasicRecordWriter {
public:
    explicit BasicRecordWriter(Output& stream) : m_stream(stream) {}

    /// A record without data.
    void write(Record type) { writeHeader(type, DataType::None, 0); }

    /// Records of one value. Those of 16 bits take its low bits.
    void writeBits(Record type, int value) { writeValue<2>(type, DataType::Bits, value); }
    void writeShort(Record type, int value) { writeValue<2>(type, DataType::Short, value); }
    void writeLong(Record type, int value) { writeValue<4>(type, DataType::Long, value); }

    /// The records that begin an element on a layer: one without data that names the element, then LAYER and
    /// `typeRecord` with the pair's numbers.
    void beginElement(Record element, Record typeRecord, cdb::GdsPair pair);

    void writeColRow(int columns, int rows);
    void writeDates(Record type, const cdb::Date& first, const cdb::Date& second);
    void writeReals(Record type, std::initializer_list<double> values);
    void writeString(Record type, std::string_view text);

    /// An XY record; `closed` repeats the first point at the end.
    void writePoints(cdb::PointSpan points, bool closed = false);
    void writePoint(cdb::Point point)
    {
        writeHeader(Record::XY, DataType::Long, pointSize);
        writeBigEndian<pointSize>(uint64_t(uint32_t(point.x)) << 32 | uint32_t(point.y));
    }

    /// STRANS, then MAG and ANGLE where they differ from 1 and 0.
    void writeTransform(orient_t orient, double magnification);

private:
    template <size_t count>
    void writeBigEndian(uint64_t value)
    {
        static_assert(count > 0 && count <= sizeof(value));
        value = bigEndian(value << 8 * (sizeof(value) - count));
        char bytes[sizeof(value)];
        std::memcpy(bytes, &value, sizeof(value));
        m_stream.write({bytes, count});
    }

    void writeHeader(Record type, DataType dataType, size_t dataSize)
    {
        if (dataSize > maxDataSize)
            refuseLength();
        writeBigEndian<headerSize>((headerSize + dataSize) << 16 | uint8_t(type) << 8 | uint8_t(dataType));
    }

    template <size_t count>
    void writeValue(Record type, DataType dataType, int value)
    {
        writeHeader(type, dataType, count);
        writeBigEndian<count>(value);
    }

    [[noreturn]] static void refuseLength();

    Output& m_stream;
};

using RecordWriter = BasicRecordWriter<cppStreamWriter>;

} // namespace io::gds
