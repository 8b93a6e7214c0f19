#pragma once

#include "libcdb/library.h"
#include "translators/common/api.h"
#include "translators/common/warningLimit.h"

#include <span>

namespace io {
class CdlLines;
struct CdlDeviceKind;
} // namespace io

/// Reads a CDL or SPICE netlist. Each .SUBCKT becomes the "netlist" view of a cell, and each device model a
/// master with a small symbol. Faults are reported, and none stops the read.
class LAYOUTIO_API io_CDLIn {
public:
    /// The words of an element line, its name first.
    using Fields = std::span<const std::string_view>;

    /// Makes the library if it is not open. A file that cannot be opened is reported, and reads as empty.
    io_CDLIn(const char* fileName, const char* libName);
    ~io_CDLIn();

    void read();

    /// The number that `text` gives, scaled by one of the suffixes a, f, p, u, m, K and M, which is removed
    /// from it. Any other suffix makes it no number: then `ok` is false and the result 0.
    static double getValue(std::string& text, bool& ok);

    // The steps of `read`. Each works on the line that `readLine` has read last.

    /// False at the end of the file.
    bool readLine();
    void parseLine();
    void processKeyWord();
    /// Reads on to the end of the subcircuit.
    void processSubCkt();
    void processPinInfo();
    void processElement();

    /// These statements have no effect on the database.
    void processParam() {}
    void processGlobal() {}
    void processInclude() {}
    void processPin() {}
    void processSpecial() {}

    /// Each places a device in the current subcircuit; null after an error. The polarity, 'N' or 'P', chooses
    /// the arrow in the symbol of a new master.
    cdb::inst* createMOS(Fields fields, char polarity);
    cdb::inst* createBIP(Fields fields, char polarity);
    cdb::inst* createFET(Fields fields, char polarity);
    cdb::inst* createDIO(Fields fields);
    cdb::inst* createRES(Fields fields);
    cdb::inst* createCAP(Fields fields);
    cdb::inst* createIND(Fields fields);
    /// Places a subcircuit. One that the file has not defined yet is connected at the end of `read`.
    void createSUB(Fields fields);

    /// Instances are placed in columns, so that a viewer shows them apart.
    void incrOrigin();
    void resetOrigin() { m_origin = {}; }

private:
    /// An X line that waits for its master.
    struct OpenCall {
        cdb::inst* instance;
        std::vector<std::string> fields;
    };

    Fields tokens() const;
    int lineNumber() const;

    void openSubCkt(Fields header);
    cdb::inst* createWithModel(const io::CdlDeviceKind& kind, Fields fields, size_t modelAt, char polarity);
    cdb::inst* createDevice(const io::CdlDeviceKind& kind, Fields fields, std::string_view model,
                            char polarity);
    cdb::inst* place(std::string_view master, std::string_view name);
    void connectOpenCalls();
    void makeLeaves();

    std::unique_ptr<io::CdlLines> m_lines;
    cdb::library* m_library;
    cdb::cellView* m_cellView = nullptr;
    cdb::Point m_origin;

    /// The subcircuits of this file in its order, and the open calls in each.
    std::vector<cdb::cellView*> m_subCkts;
    std::unordered_map<const cdb::cellView*, std::vector<OpenCall>> m_openCalls;

    /// A file that is not CDL, such as a binary one, would give a line for nearly each of its lines.
    io::WarningLimit m_unknownTokens{io::WarningLimit::NoticeFollowsLast};
    io::WarningLimit m_unknownKeywords{io::WarningLimit::NoticeFollowsLast};
};
