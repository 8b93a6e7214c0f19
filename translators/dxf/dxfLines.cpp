#include "translators/dxf/dxfLines.h"

#include "libcpp/cpp_exception.h"
#include "libcpp/cpp_string.h"

#include <dxflib/dl_codes.h>
#include <dxflib/dl_creationinterface.h>
#include <dxflib/dl_dxf.h>

#include <cinttypes>
#include <exception>
#include <fstream>
#include <istream>
#include <locale>

namespace io {
namespace {

/// The lines of a file, one at a time, each checked as it is taken. dxflib reads a stream without showing
/// the reader its groups, so each group is shown to it here, as its value is taken and before dxflib acts on
/// it.
class DxfLines : public std::streambuf {
public:
    DxfLines(const std::string& fileName, DL_CreationInterface& reader)
        : m_file(fileName, std::ios::binary), m_reader(reader)
    {
        if (!m_file)
            cppThrow("Can't open file " + fileName + "\n");
    }

    /// Throws the fault that ended the stream, if one did.
    void rethrowFault() const
    {
        if (m_fault)
            std::rethrow_exception(m_fault);
    }

private:
    int_type underflow() override;
    int_type takeLine();
    [[noreturn]] void fail(const std::string& what) const
    {
        cppThrow(cppFormat("DXF line %" PRIu64 ": %s\n", m_lineNumber, what.c_str()));
    }

    std::ifstream m_file;
    DL_CreationInterface& m_reader;
    std::string m_line;
    int m_code = 0;
    uint64_t m_lineNumber = 0;
    /// Whether the last code began a record, and whether the record EOF has been read.
    bool m_isRecordStart = false;
    bool m_hasEnded = false;
    /// dxflib does not free what it holds when an exception passes through it, so a fault ends the stream
    /// and is thrown after dxflib has returned.
    std::exception_ptr m_fault;
};

DxfLines::int_type DxfLines::underflow()
{
    if (m_fault)
        return traits_type::eof();
    try {
        return takeLine();
    } catch (...) {
        m_fault = std::current_exception();
        return traits_type::eof();
    }
}

DxfLines::int_type DxfLines::takeLine()
{
    if (!std::getline(m_file, m_line))
        return traits_type::eof();
    ++m_lineNumber;
    // Some programs begin a file in UTF-8 with its byte order mark.
    if (m_lineNumber == 1 && m_line.starts_with("\xEF\xBB\xBF"))
        m_line.erase(0, 3);
    // dxflib reads a line in pieces of this size, and takes the next piece for the next line.
    if (m_line.size() + 1 >= DL_DXF_MAXLINE)
        fail(cppFormat("a line of %zu characters, which is more than can be read", m_line.size()));
    // Groups are a line of code and a line of value, from the first line on. What follows the end of the
    // drawing may be anything.
    const bool isCode = m_lineNumber % 2 == 1;
    const std::string_view text = cppTrim(m_line);
    if (isCode) {
        const auto code = cppToNumber<int>(text);
        if (!code && !m_hasEnded)
            fail("the group code \"" + std::string(text) + "\" is not a number");
        m_code = code.value_or(0);
        m_isRecordStart = m_code == 0;
    } else {
        m_hasEnded |= m_isRecordStart && text == "EOF";
        // As dxflib gives a value: without the end of its line.
        std::string value = m_line;
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n'))
            value.pop_back();
        m_reader.processCodeValuePair(static_cast<unsigned>(m_code), value);
    }

    m_line += '\n';
    setg(m_line.data(), m_line.data(), m_line.data() + m_line.size());
    return traits_type::to_int_type(m_line.front());
}

/// Sets the global locale for as long as it lives, since dxflib reads numbers in it.
class GlobalLocale {
public:
    explicit GlobalLocale(const std::locale& locale) : m_previous(std::locale::global(locale)) {}
    ~GlobalLocale() { std::locale::global(m_previous); }
    GlobalLocale(const GlobalLocale&) = delete;
    GlobalLocale& operator=(const GlobalLocale&) = delete;

private:
    std::locale m_previous;
};

} // namespace

void readDxf(const std::string& fileName, DL_CreationInterface& reader)
{
    DxfLines lines(fileName, reader);
    std::istream stream(&lines);
    {
        const GlobalLocale classic(std::locale::classic());
        DL_Dxf dxf;
        while (dxf.readDxfGroups(stream, &reader)) {
        }
    }
    lines.rethrowFault();
}

} // namespace io
