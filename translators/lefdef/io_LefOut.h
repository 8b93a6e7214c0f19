#pragma once

#include "libcdb/library.h"
#include "translators/common/api.h"

#include <exception>

class cppStreamWriter;

/// Writes a library as a LEF 5.8 file. A write that fails throws.
class LAYOUTIO_API io_LefOut {
public:
    /// Creates the file. Throws when it cannot, or when an argument is null. The cell view of the given names
    /// need not exist.
    io_LefOut(cdb::library* library, const char* fileName, const char* cellName, const char* viewName);
    /// Closes the file if `writeLef` has not, and reports when that fails; a write
    /// that has thrown leaves the file that was there.
    ~io_LefOut();
    io_LefOut(const io_LefOut&) = delete;
    io_LefOut& operator=(const io_LefOut&) = delete;

    /// With `on`, compresses the file with gzip. Call it before anything is written.
    void gzip(bool on);

    /// Writes the whole file and closes it: the technology if asked for, the sites, and as macros either
    /// every "abstract" view or, when there is one and `allMacros` is off, the constructor's cell view. The
    /// pins named in `powerNets` and `groundNets`, between blanks or commas, get those uses. When there is
    /// none of these to write, it reports an error and leaves the file that was there.
    void writeLef(bool technology, bool allMacros, const char* powerNets, const char* groundNets,
                  bool portPerShape, bool nonDefaultRules);

    /// Each writes one part of the file.
    void writeDesignInfo();
    void writeTechnology();
    void writeSite(cdb::cellView* view);
    void writeMacro(cdb::cellView* view, const char* powerNets, const char* groundNets);

private:
    /// With three decimals, and more when the distance needs them.
    std::string microns(int64_t distance) const;
    const char* layerName(int layer) const { return m_library->tech()->getLayerName(layer); }

    void writeLayer(int number);
    void writeViaBody(const cdb::via& via, const char* indent);
    void writeNonDefRules();
    void writeClass(const cdb::cellView& view);
    void writeStringProp(const char* keyword, const cdb::cellView& view, const char* name);
    void writeSize(const cdb::Rect& boundary);
    /// The FOREIGN of the LEF that the macro came from, if it had one, or else the macro's own cell at the
    /// lower left of its outline.
    void writeForeign(const cdb::cellView& view, const cdb::Rect& outline);
    void writePin(const cdb::pin& pin, const char* use);
    void writeObstructions(const cdb::cellView& view);
    /// Writes the shapes, each layer's behind its LAYER line.
    void writeShapes(std::span<const cdb::shape* const> shapes, bool inPort);
    void writePoints(const char* keyword, cdb::PointSpan points, bool inPort);
    void writeRect(const char* indent, const cdb::Rect& box);

    cdb::library* m_library;
    cdb::cellView* m_view;
    std::string m_fileName;
    std::unique_ptr<cppStreamWriter> m_out;
    /// Exceptions in flight when the writer was made; more at its end mean that a write has failed.
    int m_exceptionsBefore = std::uncaught_exceptions();
    bool m_portPerShape = false;
    bool m_nonDefaultRules = false;
    /// The layers, vias, rules, sites and macros written.
    size_t m_entries = 0;
};
