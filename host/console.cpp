#include "host/console.h"

#include "libcpp/cpp_string.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ostream>

namespace host {
namespace {

/// Moves to the start of the line and erases it.
constexpr const char* eraseLine = "\r\x1b[K";

/// What `pendingLineEnd` gives. The atomic is lock-free, so a signal handler may read it.
std::atomic<const char*> lineEnd = "";
static_assert(std::atomic<const char*>::is_always_lock_free);

/// The bar's text with the percentage in place of "%p", or the percentage alone.
std::string progressText(double share, std::string_view text)
{
    const std::string percent = cppFormat("%d", static_cast<int>(std::floor(share * 100)));
    if (text.empty())
        return percent + "%";
    std::string shown(text);
    for (size_t at = 0; (at = shown.find("%p", at)) != std::string::npos; at += percent.size())
        shown.replace(at, 2, percent);
    return shown;
}

} // namespace

Console::Console(std::ostream& stream, bool quiet, int terminalColumns)
    : m_stream(stream), m_quiet(quiet), m_terminalColumns(quiet ? 0 : terminalColumns),
      m_previous(
          db::setMessageSink([this](db::Severity severity, std::string_view text) { show(severity, text); }))
{
    if (m_terminalColumns > 0) {
        m_previousProgress = db::setProgressSink(
            [this](std::optional<double> share, std::string_view text) { showProgress(share, text); });
    }
}

Console::~Console()
{
    clearProgress();
    if (m_terminalColumns > 0)
        db::setProgressSink(std::move(m_previousProgress));
    db::setMessageSink(std::move(m_previous));
}

const char* Console::pendingLineEnd() noexcept
{
    return lineEnd;
}

void Console::endLine()
{
    clearProgress();
    if (std::exchange(m_lineIsOpen, false))
        m_stream << '\n';
    lineEnd = "";
}

void Console::show(db::Severity severity, std::string_view text)
{
    using db::Severity;
    m_errorCount += severity == Severity::Error;
    clearProgress();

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
    lineEnd = m_lineIsOpen ? "\n" : "";
}

void Console::showProgress(std::optional<double> share, std::string_view text)
{
    // A message that waits for the rest of its line keeps the line.
    if (!share || m_lineIsOpen)
        return clearProgress();
    const std::string status = progressText(*share, text);
    // The activity names a file, whose name may hold any byte, a line end among them.
    std::string line = cppPrintable(m_activity.empty() ? status : m_activity + " " + status);
    // A line longer than the terminal would wrap, and the next one would not replace it; the activity's
    // start, such as a file's folders, gives way first. Characters count once however many bytes they take.
    const auto room = static_cast<size_t>(m_terminalColumns - 1);
    const auto isLead = [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; };
    const size_t characters = std::ranges::count_if(line, isLead);
    if (characters > room) {
        // The start of the character that leaves `kept` of them at the end.
        const auto startOfLast = [&](size_t kept) {
            size_t at = line.size();
            for (size_t seen = 0; seen < kept;)
                seen += isLead(line[--at]);
            return at;
        };
        line = room > 3 ? "..." + line.substr(startOfLast(room - 3))
                        : line.substr(0, startOfLast(characters - room));
    }
    if (line == m_progressLine)
        return;
    m_progressLine = line;
    // Set first, so that a signal never finds the line without it.
    lineEnd = eraseLine;
    m_stream << eraseLine << line << std::flush;
}

void Console::clearProgress()
{
    if (m_progressLine.empty())
        return;
    m_progressLine.clear();
    m_stream << eraseLine << std::flush;
    lineEnd = m_lineIsOpen ? "\n" : "";
}

} // namespace host
