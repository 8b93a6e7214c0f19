#pragma once

#include "libcdb/cellView.h"
#include "translators/common/api.h"

#include <exception>

class cppStreamWriter;

/// Writes a cell view as a DEF 5.8 file, in the DEF units of its library. A write that fails throws.
class LAYOUTIO_API io_DefOut {
public:
    /// Creates the file. Throws when it cannot, or when an argument is null.
    io_DefOut(cdb::cellView* cellView, const char* fileName);
    /// Closes the file if `writeDef` has not, and reports when that fails; a write
    /// that has thrown leaves the file that was there.
    ~io_DefOut();
    io_DefOut(const io_DefOut&) = delete;
    io_DefOut& operator=(const io_DefOut&) = delete;

    /// With `on`, compresses the file with gzip. Call it before anything is written.
    void gzip(bool on);

    /// Writes the whole file and closes it. The arguments choose sections, and the routing within the nets'.
    void writeDef(bool comps, bool pins, bool nets, bool specialNets, bool netRouting, bool specialRouting);

    /// Each writes one part of the file.
    void writeDesignInfo();
    void writeRows();
    void writeTracks();
    void writeVias();
    void writeRegions();
    void writeComps();
    void writePins();
    void writeBlockages();
    void writeSpecialNets();
    void writeRegularNets();
    void writeGroups();

    /// Writes the library's non-default rules in the form of LEF; they are no part of `writeDef`.
    void writeNonDefRules();

private:
    class SpecialRouting;
    class RegularRouting;

    /// Truncates toward zero.
    int64_t toDef(int64_t distance) const
    {
        return m_defUnits == m_dbuPerUU ? distance : distance * m_defUnits / m_dbuPerUU;
    }
    const char* layerName(int layer) const;
    /// Each begins with a blank.
    void writePoint(cdb::Point point);
    void writeBox(const cdb::Rect& box);
    /// Writes "*" for a coordinate that `point` shares with `last`.
    void writeNextPoint(cdb::Point last, cdb::Point point);

    void writeDieArea();
    void writeRow(const cdb::shape& row);
    void writeDesignRules();
    void writePin(const cdb::pin& pin, size_t extra, const cdb::shape* port);
    /// The pins and the instance terminals of `net` that belong in SPECIALNETS, or those of NETS.
    void writeConnections(const cdb::net& net, bool special);
    void writeNetEnd(const cdb::net& net);

    cdb::cellView* m_view;
    std::string m_fileName;
    std::unique_ptr<cppStreamWriter> m_out;
    /// Exceptions in flight when the writer was made; more at its end mean that a write has failed.
    int m_exceptionsBefore = std::uncaught_exceptions();
    int m_defUnits;
    int m_dbuPerUU;
    bool m_netRouting = true;
    bool m_specialRouting = true;
};
