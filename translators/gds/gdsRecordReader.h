#pragma once

#include "libcdb/db.h"
#include "libcdb/geometry.h"
#include "libcpp/cpp_streamreader.h"
#include "translators/common/streamOptions.h"
#include "translators/gds/gdsFormat.h"

namespace io::gds {

/// Takes a stream apart, one whole record at a time, so that no handler can get out of step with it.
class RecordReader {
public:
    RecordReader(cppStreamReader& stream, NameCase nameCase) : m_stream(stream), m_case(nameCase) {}

    /// Moves on to the next record. Throws when the data ends or the length is impossible.
    Record next()
    {
        m_position = m_stream.position();
        const std::string_view header = m_stream.peek(headerSize);
        if (header.size() < headerSize)
            fail("the data ends before ENDLIB");
        const size_t length = size_t(uint8_t(header[0])) << 8 | uint8_t(header[1]);
        m_type = Record(header[2]);
        if (length < headerSize)
            fail("a record is shorter than its header");
        // The header and the data in one read.
        m_data = take(length);
        m_data.remove_prefix(headerSize);
        return m_type;
    }

    Record type() const { return m_type; }
    /// Where the record starts, after decompression.
    uint64_t position() const { return m_position; }
    /// The data of the record that has not been read yet.
    std::string_view data() const { return m_data; }

    /// The next value of the record; each throws when the record has too few bytes left.
    uint16_t readShort() { return static_cast<uint16_t>(readBigEndian<2>()); }
    int32_t readLong() { return static_cast<int32_t>(readBigEndian<4>()); }
    double readDouble();
    /// Appends the points of the rest of the record, each an x and a y of 32 bits; a part of a point that is
    /// left over stays unread. Gives the points that it appended.
    std::span<cdb::Point> readPoints(std::vector<cdb::Point>& points);
    cdb::Date readDate();

    /// Puts the printable characters of the rest of the record into `text`, in the case that was asked for,
    /// and gives the bytes as they stand, without the zeros that pad them: valid until the next record.
    std::string_view readString(std::string& text);
    /// Passes over the rest of the record.
    void skipData() { m_data = {}; }

    /// Reports a fault of this record, with its position: as an error, or by throwing.
    void report(const std::string& fault) const;
    [[noreturn]] void fail(const char* fault) const;

private:
    std::string describe(std::string_view fault) const;

    std::string_view take(size_t count)
    {
        const std::string_view bytes = m_stream.read(count);
        if (bytes.size() < count)
            fail("the data ends before ENDLIB");
        return bytes;
    }

    template <size_t count>
    uint64_t readBigEndian()
    {
        if (m_data.size() < count)
            fail("a record is too short");
        uint64_t value = 0;
#pragma GCC unroll 8
        for (size_t i = 0; i < count; ++i)
            value = value << 8 | static_cast<uint8_t>(m_data[i]);
        m_data.remove_prefix(count);
        return value;
    }

    cppStreamReader& m_stream;
    NameCase m_case;
    Record m_type = Record::Header;
    uint64_t m_position = 0;
    std::string_view m_data;
};

} // namespace io::gds
