#include "translators/dxf/dxfGroups.h"

#include "libcpp/cpp_exception.h"
#include "libcpp/cpp_string.h"

#include <dxflib/dl_codes.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <utility>

namespace io {
namespace {

constexpr unsigned recordStart = 0;
constexpr unsigned handle = 5;
constexpr unsigned extrusionX = 210;
constexpr unsigned extrusionZ = 230;
/// In an MTEXT, what follows this code is an embedded object that uses the same codes again.
constexpr unsigned embeddedObject = 101;

/// dxflib allocates 32 bytes a point as soon as it reads a count.
constexpr int64_t maxCount = 4'000'000;

/// A group that announces how many groups of another code its record holds.
struct Count {
    std::string_view type;
    unsigned code;
    unsigned countedCode;
};

constexpr Count counts[] = {
    {"LWPOLYLINE", 90, 10}, {"SPLINE", 72, 40}, {"SPLINE", 73, 10}, {"SPLINE", 74, 11}, {"LEADER", 76, 10},
};

/// As dxflib reads it: some programs write a decimal comma.
double toNumber(std::string value)
{
    std::ranges::replace(value, ',', '.');
    return cppLeadingNumber<double>(value);
}

/// The codes of coordinates, distances, scales and angles.
bool isRealCode(unsigned code)
{
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
           (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059);
}

} // namespace

void DxfGroups::add(unsigned code, const std::string& value)
{
    m_line += 2;
    // dxflib reads a line in pieces of this size, and takes the next piece for the next line.
    if (value.size() + 1 >= DL_DXF_MAXLINE)
        fail(cppFormat("a value of %zu or more characters, which is more than can be read", value.size()));
    if (code == recordStart)
        return beginRecord(value);
    // dxflib would pass on an infinity or a NaN, which no shape can hold.
    if (isRealCode(code) && !std::isfinite(toNumber(value)))
        fail(m_open.type + " with the value " + std::string(cppTrim(value)) + " of group code " +
             std::to_string(code));
    if (code == embeddedObject && m_open.type == "MTEXT")
        m_open.isEmbedded = true;
    if (m_open.isEmbedded)
        return;
    if (code == handle)
        m_open.handle = std::string(cppTrim(value));
    if (code >= extrusionX && code <= extrusionZ && code % 10 == 0)
        m_open.extrusion[(code - extrusionX) / 10] = toNumber(value);
    if (!m_open.isOfInterest)
        return;

    m_open.numbers[code] = toNumber(value);
    for (const Count& count : counts) {
        if (count.type != m_open.type)
            continue;
        if (code == count.countedCode)
            ++m_open.occurrences[code];
        if (code != count.code)
            continue;
        // A second count makes dxflib start the record's points again.
        const auto announced = cppToNumber<int64_t>(cppTrim(value));
        if (!announced || *announced < 0 || *announced > maxCount ||
            m_open.occurrences.contains(count.countedCode) || !m_open.counts.emplace(code, *announced).second)
            fail(m_open.type + " with the bad count " + value);
    }
}

void DxfGroups::beginRecord(const std::string& type)
{
    checkCounts();
    // dxflib goes on for ever with empty groups when it cannot read, as from a directory.
    if (type.empty() && m_open.type.empty() && m_line > 2 && !m_sawEndOfFile)
        fail("not a DXF record");
    m_sawSection |= type == "SECTION";
    m_sawEndOfFile |= type == "EOF";

    m_ended = std::exchange(m_open, {});
    m_open.type = type;
    m_open.isOfInterest =
        type == "POLYLINE" || type == "MTEXT" || std::ranges::count(counts, type, &Count::type) > 0;
}

void DxfGroups::checkCounts() const
{
    const auto valueIn = [](const std::map<unsigned, int64_t>& values, unsigned code) {
        return values.contains(code) ? values.at(code) : 0;
    };
    for (const Count& count : counts) {
        if (count.type != m_open.type)
            continue;
        // dxflib makes up the points that are missing and drops those beyond the count. Of splines and
        // leaders nothing is kept, so a surplus does no harm there.
        const int64_t announced = valueIn(m_open.counts, count.code);
        const int64_t found = valueIn(m_open.occurrences, count.countedCode);
        if (announced > found || (announced < found && count.type == "LWPOLYLINE"))
            fail(cppFormat("%s announces %" PRId64 " points and has %" PRId64, m_open.type.c_str(), announced,
                           found));
    }
}

void DxfGroups::fail(const std::string& what) const
{
    cppThrow(cppFormat("DXF line %" PRIu64 ": %s\n", m_line, what.c_str()));
}

} // namespace io
