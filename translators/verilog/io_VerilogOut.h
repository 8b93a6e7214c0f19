#pragma once

#include "libcdb/cellView.h"
#include "translators/common/api.h"
#include "translators/common/switchViews.h"
#include "translators/verilog/businfo.h"

class cppStreamWriter;

/// Writes a cell view, and those below it, as a gate-level Verilog netlist. See docs/reference/verilog.md.
class LAYOUTIO_API io_VerilogOut {
public:
    /// Creates the file, or throws. Copies of the writer share it, and the last one closes it.
    ///
    /// A master whose view is one of `switchViews` is written as a module too, from the first of these views
    /// that its cell has and that is not one of `stopViews`. The names are separated by white space; null
    /// stands for "schematic symbol" and for "symbol". With `topOnly`, no master is written.
    io_VerilogOut(const char* fileName, bool topOnly, const char* switchViews, const char* stopViews);

    /// Appends a header and the modules, parents before their children but `cv` last. A failed write throws.
    void writeVerilog(cdb::cellView* cv);

private:
    std::vector<cdb::cellView*> buildModuleList(cdb::cellView& top) const;
    void writeHeader() const;

    std::shared_ptr<cppStreamWriter> m_out;
    std::string m_fileName;
    bool m_topOnly;
    io::SwitchViews m_views;
};
