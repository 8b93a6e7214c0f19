#include "translators/gds/gdsRecordReader.h"

#include "libcpp/cpp_exception.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace io::gds {

double RecordReader::readDouble()
{
    const auto head = static_cast<int>(readBigEndian<1>());
    const auto fraction = static_cast<double>(readBigEndian<7>());
    const double magnitude = std::ldexp(fraction, 4 * ((head & 0x7f) - exponentBias) - 56);
    return head & 0x80 ? -magnitude : magnitude;
}

std::span<cdb::Point> RecordReader::readPoints(std::vector<cdb::Point>& points)
{
    const size_t count = m_data.size() / pointSize;
    const size_t first = points.size();
    const char* bytes = m_data.data();
    for (size_t i = 0; i < count; ++i, bytes += pointSize) {
        uint64_t value = 0;
        std::memcpy(&value, bytes, pointSize);
        value = bigEndian(value);
        points.emplace_back(static_cast<int32_t>(value >> 32), static_cast<int32_t>(value));
    }
    m_data.remove_prefix(count * pointSize);
    return std::span(points).subspan(first);
}

cdb::Date RecordReader::readDate()
{
    // Files give the year in full, since 1900, or within its century.
    const uint16_t year = readShort();
    cdb::Date date{static_cast<uint8_t>(year >= 1900 ? year % 100 : year)};
    if (date[0] > 99)
        date[0] -= 100;
    for (size_t i = 1; i < date.size(); ++i)
        date[i] = static_cast<uint8_t>(readShort());
    return date;
}

std::string_view RecordReader::readString(std::string& text)
{
    // A layout has names by the million: they are written in place, not appended a character at a time, and
    // the case is read once, since a write of a character could change any member.
    const std::string_view data = std::exchange(m_data, {});
    const NameCase nameCase = m_case;
    text.resize(data.size());
    char* end = text.data();
    for (const char c : data) {
        if (c >= ' ' && c <= '~')
            *end++ = nameCase == NameCase::Keep    ? c
                     : nameCase == NameCase::Upper ? cppToUpper(c)
                                                   : cppToLower(c);
    }
    text.resize(end - text.data());
    return data.substr(0, data.find_last_not_of('\0') + 1);
}

std::string RecordReader::describe(std::string_view fault) const
{
    return "Bad GDS data at byte " + std::to_string(m_position) + ": " + std::string(fault) + "\n";
}

void RecordReader::report(const std::string& fault) const
{
    db::error("%s", describe(fault).c_str());
}

void RecordReader::fail(const char* fault) const
{
    cppThrow(describe(fault));
}

} // namespace io::gds
