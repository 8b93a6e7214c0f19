#pragma once

#include "translators/common/warningLimit.h"
#include "translators/gds/gdsShapeEncoder.h"

#include <unordered_map>

class geom_EdgeLayer;

namespace io::gds {

/// One write of one stream.
class Writer {
public:
    /// A layer of this many shapes and more is encoded in pieces of this many on several threads.
    static constexpr size_t shapesPerPiece = 8192;

    Writer(cdb::library& lib, const WriteOptions& options, cppStreamWriter& stream,
           size_t piece = shapesPerPiece)
        : m_lib(lib), m_options(options), m_stream(stream), m_records(stream), m_shapes(stream, options),
          m_shapesPerPiece(piece)
    {}

    void write();

private:
    /// What an SREF and an AREF both say.
    struct Placement {
        std::string_view structure;
        orient_t orient;
        double magnification;
    };

    // Structures, references and properties: gdsWriter.cpp
    void writeHeader();
    void writeEndLib();
    void writeCellView(cdb::cellView& view, bool isViaCell);
    void writeInstances();
    void gdsWriteInst(const cdb::inst& instance, const cdb::cellView& master);
    /// The name of the structure that the instance places.
    std::string_view structureOf(const cdb::inst& instance, const cdb::cellView& master);
    void writeArray(const cdb::inst& array, const Placement& placement);
    void writeAref(const cdb::inst& array, const Placement& placement, int firstRow, int firstColumn);
    void gdsWriteViaInst(const cdb::viaInst& via);
    void writeFlatVia(const cdb::viaInst& via);
    /// SREF, SNAME, STRANS, and MAG and ANGLE where they are needed.
    template <class Output>
    static void beginReference(BasicRecordWriter<Output>& records, Record type, const Placement& placement);
    /// The start of an SREF of `master` at its size, encoded at its first use.
    std::string_view srefStart(const cdb::cellView& master, const Placement& placement);
    /// The placement's name, where names are written, and the end of its element.
    template <class Output>
    static void endReference(BasicRecordWriter<Output>& records, const cdb::inst& instance,
                             const WriteOptions& options);
    /// An AREF of as many of the array's columns and rows from `firstRow` and `firstColumn` on as a record
    /// holds; false, with nothing written, where they reach beyond the range of coordinates.
    template <class Output>
    static bool encodeAref(BasicRecordWriter<Output>& records, const cdb::inst& array,
                           const Placement& placement, int firstRow, int firstColumn,
                           const WriteOptions& options);
    /// Encodes a placement that needs no message and nothing but itself; false, with nothing written, for
    /// any other.
    static bool encodeQuietly(BasicRecordWriter<EncodedRecords>& records, const cdb::inst& instance,
                              const WriteOptions& options);
    void writePCellBlock();
    /// Reports a string that no record can hold.
    bool fitsRecord(std::string_view text, const char* kind) const;

    // Layers: gdsWriterLayers.cpp
    void writeShapes(const cdb::lpp& layer, bool isViaCell);
    /// The pairs of a layer whose shapes may be encoded quietly, else none.
    Pairs quietPairsOf(int layer) const;
    /// Writes the objects in pieces, each encoded on a thread of its own where `mayBeQuiet`, asked here of
    /// each object, holds for all of its objects. `encode` encodes one quietly into the piece's elements, or
    /// returns false; `write` writes one here.
    template <class T, class Encode, class Write, class MayBeQuiet>
    void writeInPieces(const cdb::layerRange<T>& objects, const Encode& encode, const Write& write,
                       const MayBeQuiet& mayBeQuiet);

    // Shapes: gdsWriterShapes.cpp
    void gdsWriteShapes(const cdb::shape& shape);
    /// Empty, with a warning, for a layer that has no stream pairs.
    Pairs pairsOf(int layer);
    void writeLabel(const cdb::label& label, Pairs pairs);
    void writePolygon(const cdb::polygon& polygon, Pairs pairs);
    void writeTrapezoids(const cdb::shape& shape, int layer, cdb::PointSpan outline, Pairs pairs);
    void writeWirePieces(const cdb::path& path, cdb::PointSpan points, Pairs pairs, size_t limit);
    void writeAreaAsTrapezoids(const cdb::shape& shape, const geom_EdgeLayer& area, Pairs pairs);
    void writePath(const cdb::path& path, Pairs pairs);
    void writePathPieces(const cdb::path& path, Pairs pairs, size_t limit);
    void writeRoundPieces(const cdb::path& path, cdb::PointSpan points, Pairs pairs, size_t limit);
    void writeLine(const cdb::line& line, Pairs pairs);
    void writeEllipse(const cdb::ellipse& ellipse, Pairs pairs);
    void writeArc(const cdb::arc& arc, Pairs pairs);
    void writeMultiPartPath(const cdb::mpp& path);
    void warnOfSize(const char* kind, size_t count, int layer) const;

    /// That of the view that is being written, which may be another library's.
    const cdb::techFile& tech() const { return *m_view->lib()->tech(); }
    const char* layerName(const cdb::shape& shape) const { return tech().getLayerName(shape.layer()); }

    cdb::library& m_lib;
    const WriteOptions& m_options;
    cppStreamWriter& m_stream;
    RecordWriter m_records;
    ShapeEncoder<cppStreamWriter> m_shapes;
    size_t m_shapesPerPiece;
    cdb::cellView* m_view = nullptr;
    ViaCells m_viaCells;
    size_t m_viasWritten = 0;
    /// The master of the last instance written and its structure's name, which placements in a run share.
    struct {
        const cdb::cellView* view = nullptr;
        std::string_view structure;
    } m_lastMaster;
    /// The starts of SREFs at their size, by master and orientation: all placements of a master in one
    /// orientation begin with the same records, and a layout may have millions. Those of the last
    /// placement are at hand, since placements often come in runs.
    struct MasterTurned {
        const cdb::cellView* master;
        orient_t orient;

        friend bool operator==(const MasterTurned&, const MasterTurned&) = default;
    };
    struct MasterTurnedHash {
        size_t operator()(const MasterTurned& key) const
        {
            return std::hash<const cdb::cellView*>()(key.master) ^ key.orient;
        }
    };
    std::unordered_map<MasterTurned, EncodedRecords, MasterTurnedHash> m_srefStarts;
    MasterTurned m_lastSrefKey{};
    const EncodedRecords* m_lastSrefStart = nullptr;
    /// The pairs of the last layer that had some.
    int m_pairsOfLayer = INT_MIN;
    Pairs m_pairs;
    WarningLimit m_unmappedLayers{WarningLimit::NoticeFollowsLast};
    WarningLimit m_skippedShapes{WarningLimit::NoticeFollowsLast};
};

} // namespace io::gds
