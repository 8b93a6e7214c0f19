#include "host/console.h"

#include <ostream>

namespace host {

Console::Console(std::ostream& stream, bool quiet)
    : m_stream(stream), m_quiet(quiet),
      m_previous(
          db::setMessageSink([this](db::Severity severity, std::string_view text) { show(severity, text); }))
{}

Console::~Console()
{
    db::setMessageSink(std::move(m_previous));
}

void Console::endLine()
{
    if (std::exchange(m_lineIsOpen, false))
        m_stream << '\n';
}

void Console::show(db::Severity severity, std::string_view text)
{
    using db::Severity;
    m_errorCount += severity == Severity::Error;

    // A plain message completes an open line, whatever began it.
    const bool continuesLine = m_lineIsOpen && severity == Severity::Message;
    if (!continuesLine)
        endLine();
    if (text.empty() || (m_quiet && severity < Severity::Warning && !continuesLine))
        return;

    const char* prefix = severity == Severity::Error     ? "error: "
                         : severity == Severity::Warning ? "warning: "
                                                         : "";
    m_stream << prefix + std::string(text);
    m_lineIsOpen = !text.ends_with('\n');
}

} // namespace host
