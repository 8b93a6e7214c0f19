#pragma once

#include "translators/dxf/dxfOcs.h"

#include <cstdint>
#include <map>
#include <string>

namespace io {

/// Follows the group codes and values as dxflib reads them, for what its records leave out or get wrong:
/// polyline widths, the place and direction of an MTEXT, whether the file is whole, and counts that dxflib
/// would allocate by and trust.
class DxfGroups {
public:
    /// Takes the next group, before dxflib does. Throws a `cppException` for one that dxflib must not see.
    void add(unsigned code, const std::string& value);

    // These tell of the record that has just ended, which is the one that dxflib is delivering.

    bool has(unsigned code) const { return m_ended.numbers.contains(code); }
    /// The last value of that code in a polyline or MTEXT, or 0.
    double number(unsigned code) const { return has(code) ? m_ended.numbers.at(code) : 0; }
    /// Whether it is an LWPOLYLINE without points, for which dxflib repeats those of the one before.
    bool isEmptyPolyline() const { return m_ended.type == "LWPOLYLINE" && m_ended.occurrences.empty(); }
    /// Its extrusion (DXF groups 210, 220 and 230), which dxflib does not deliver with every entity.
    const DxfOcs::Vector& extrusion() const { return m_ended.extrusion; }
    /// Its type and, where it has one, its handle, to name it in a message.
    std::string name() const
    {
        return m_ended.handle.empty() ? m_ended.type : m_ended.type + ' ' + m_ended.handle;
    }

    bool sawSection() const { return m_sawSection; }
    bool sawEndOfFile() const { return m_sawEndOfFile; }

private:
    struct Record {
        std::string type;
        std::string handle;
        DxfOcs::Vector extrusion = {0, 0, 1};
        bool isOfInterest = false;
        /// Inside the object that an MTEXT embeds, whose groups are not the record's own.
        bool isEmbedded = false;
        std::map<unsigned, double> numbers;
        /// The counts that the record announces, and how often each counted code occurs.
        std::map<unsigned, int64_t> counts;
        std::map<unsigned, int64_t> occurrences;
    };

    void beginRecord(const std::string& type);
    void checkCounts() const;
    [[noreturn]] void fail(const std::string& what) const;

    Record m_open;
    Record m_ended;
    uint64_t m_line = 0;
    bool m_sawSection = false;
    bool m_sawEndOfFile = false;
};

} // namespace io
