#pragma once

#include "translators/gds/gdsRecordWriter.h"
#include "translators/gds/gdsWriteOptions.h"

#include <span>

namespace io::gds {

using Pairs = std::span<const cdb::GdsPair>;

/// The longest name that a property holds.
constexpr size_t longestPropertyValue = 126;

/// A property of the element that is being written.
template <class Output>
void writeProperty(BasicRecordWriter<Output>& records, int attribute, std::string_view value)
{
    records.writeShort(Record::PropAttr, attribute);
    records.writeString(Record::PropValue, value);
}

/// A name as a property, cut to what a property holds; a longer name is reported.
template <class Output>
void writeName(BasicRecordWriter<Output>& records, int attribute, const char* name, const char* kind);

/// Puts the elements of shapes together, one for each stream pair that it is given. It keeps nothing from
/// one shape to the next, and what it encodes quietly gives no message, so that the shapes of a long layer
/// can be encoded in pieces on several threads.
template <class Output>
class ShapeEncoder {
public:
    ShapeEncoder(Output& output, const WriteOptions& options) : m_records(output), m_options(options) {}

    /// Encodes a shape that is written as it is, needs no message and nothing but itself: a rectangle, a
    /// segment, a polygon or path that no limit of the format or of older tools cuts or reports, or a label
    /// that a record holds. Returns false, with nothing written, for any other.
    bool encodeQuietly(const cdb::shape& shape, Pairs pairs);

    /// `named` is the shape whose net and device the elements carry, or null.
    void boundaries(const cdb::shape* named, cdb::PointSpan outline, Pairs pairs);
    void box(const cdb::shape* named, const cdb::Rect& box, Pairs pairs);
    void paths(const cdb::shape& named, cdb::PointSpan points, const cdb::Stroke& stroke, Pairs pairs);
    void segment(const cdb::segment& segment, Pairs pairs);
    /// A label whose orientation is a transform of the format and whose string a record holds.
    void label(const cdb::label& label, Pairs pairs);

private:
    void begin(Record type, cdb::GdsPair pair);
    /// The names that the shape carries, and the end of its element.
    void end(const cdb::shape* named);
    /// Whether the names that the shape carries fit a property.
    bool namesFit(const cdb::shape& shape) const;

    BasicRecordWriter<Output> m_records;
    const WriteOptions& m_options;
};

} // namespace io::gds
