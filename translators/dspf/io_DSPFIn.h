#pragma once

#include "libcdb/library.h"
#include "translators/common/api.h"

/// Reads a DSPF parasitic netlist: each `.SUBCKT` fills the "layout" view of its cell with nets, their nodes,
/// resistors, capacitors and devices. See docs/reference/dspf.md.
class LAYOUTIO_API io_DSPFIn {
public:
    /// Opens the file, or reports that it cannot. The library is made when it is not open.
    ///
    /// `netFilter` is null, or the names of the only nets to read, separated by blanks. With `replaceCell` a
    /// view that exists is replaced rather than added to. Resistors are drawn on layers of the purpose
    /// `layerPurpose`.
    io_DSPFIn(const char* fileName, const char* libName, const char* netFilter, bool readCaps, bool readRes,
              bool readInsts, bool replaceCell, const char* layerPurpose);
    ~io_DSPFIn();
    io_DSPFIn(const io_DSPFIn&) = delete;
    io_DSPFIn& operator=(const io_DSPFIn&) = delete;

    /// Reads the whole file. A faulty line is reported and skipped. Call it on the thread of the host's
    /// window.
    void read();

    /// The view of the last `.SUBCKT`, or null.
    cdb::cellView* cv() const;

    /// In bytes; 0 when the file could not be opened.
    uint64_t getFileSize() const;

private:
    class Parser;
    std::unique_ptr<Parser> m_parser;
};
