/*
 * Collects the cell views to be written, heads the output with comment lines and hands the views
 * one by one to a ModuleWriter. The list is complete before the first module is written, because
 * the writer looks up the masters of instances in it. The stream is shared between copies of the
 * object and closed by its deleter, while a failure during writing discards the output and passes
 * the exception on.
 */
#include "translators/verilog/io_VerilogOut.h"

#include "libcpp/cpp_exception.h"
#include "libcpp/cpp_streamwriter.h"
#include "libcpp/cpp_system.h"
#include "translators/common/exceptions.h"
#include "translators/verilog/moduleWriter.h"

namespace {

// An exception that left a deleter could end the program, so a failed close is reported instead.
// The unique_ptr deletes the stream in either case.
void closeAndDelete(cppStreamWriter* file)
{
    const std::unique_ptr<cppStreamWriter> owned(file);
    try {
        owned->close();
    } catch (...) {
        // An exception that is on its way up tells of the same failure.
        if (std::uncaught_exceptions() == 0)
            io::reportException();
    }
}

std::shared_ptr<cppStreamWriter> createFile(const char* fileName)
{
    cppCheckPointer(fileName, "Verilog out file");
    return {new cppStreamWriter(fileName), closeAndDelete};
}

} // namespace

// m_out is declared before m_fileName, so createFile checks fileName for null before a string is
// made from it.
io_VerilogOut::io_VerilogOut(const char* fileName, bool topOnly, const char* switchViews,
                             const char* stopViews)
    : m_out(createFile(fileName)), m_fileName(fileName), m_topOnly(topOnly)
{
    if (switchViews)
        m_views.switchViews = io::NameList(switchViews, cppWhiteSpace);
    if (stopViews)
        m_views.stopViews = io::NameList(stopViews, cppWhiteSpace);
}

void io_VerilogOut::writeVerilog(cdb::cellView* cv)
{
    cppCheckPointer(cv, "cv");
    try {
        writeHeader();
        std::vector<cdb::cellView*> modules =
            m_topOnly ? std::vector<cdb::cellView*>() : buildModuleList(*cv);
        modules.push_back(cv);
        io::ModuleWriter writer(*m_out, modules);
        for (const cdb::cellView* module : modules)
            writer.write(*module);
        // Flushing inside the try block lets a write that fails this late discard the file too.
        m_out->flush();
    } catch (...) {
        // The file that was there stays, rather than a part of this one.
        m_out->discard();
        throw;
    }
}

std::vector<cdb::cellView*> io_VerilogOut::buildModuleList(cdb::cellView& top) const
{
    io::CellsBelow cells = io::cellsBelow(top, [&](cdb::inst& instance, cdb::cellView& master) {
        if (!m_views.switchViews.contains(master.viewName()))
            return io::ViewChoice();
        return io::ViewChoice{
            m_views.switchView(instance, [&](auto& view) { return !m_views.isStop(view); })};
    });
    if (cells.cycle)
        db::error("Module %s contains itself, through inst %s!\n", cells.cycle->cellName(),
                  cells.cycle->name());

    std::vector<cdb::cellView*> modules;
    // Modules of a Verilog file share one name space, whatever library their cells come from, so
    // the first view with a name is kept and later ones are reported and left out. The name of
    // `top` is taken from the start, because writeVerilog appends that view itself.
    std::unordered_set<std::string_view> names{top.cellName()};
    for (cdb::cellView* view : cells.parentsFirst) {
        if (names.insert(view->cellName()).second)
            modules.push_back(view);
        else
            db::error("Cell %s of library %s has the name of another module!\n", view->cellName(),
                      view->libName());
    }
    return modules;
}

void io_VerilogOut::writeHeader() const
{
    std::string fileName = m_fileName;
    // A line break in the name would end the comment, and the rest of the name would be read as
    // Verilog.
    std::ranges::replace(fileName, '\n', ' ');
    m_out->printf("// %s\n// Created by %s\n", fileName.c_str(), db::m_version);
    m_out->printf("// Run by %s on host %s at %s\n", cppGetUserName().c_str(), cppGetHostName().c_str(),
                  cppGetCurrentTime().c_str());
}
