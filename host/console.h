#pragma once

#include "libcdb/db.h"

#include <iosfwd>

namespace host {

/// Shows the database's messages for as long as it lives, and counts the errors among them. On a terminal it
/// also shows the progress of long work, in one line that is rewritten in place and cleared at its end.
class Console {
public:
    /// With `quiet`, only warnings and errors are shown. `terminalColumns` is the width of the terminal that
    /// `stream` writes to, or 0 where it is a file or a pipe, which are shown no progress.
    Console(std::ostream& stream, bool quiet, int terminalColumns = 0);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    size_t errorCount() const { return m_errorCount; }

    /// Names the work that progress belongs to, such as a step and its file.
    void setActivity(std::string activity) { m_activity = std::move(activity); }

    /// Ends a line that a message has left open, and clears the progress.
    void endLine();

    /// What ends the line that the console has left on its stream, so that a text of its own can follow:
    /// nothing, the erasing of the progress line, or a line end. It is safe in a signal handler.
    static const char* pendingLineEnd() noexcept;

private:
    void show(db::Severity severity, std::string_view text);
    void showProgress(std::optional<double> share, std::string_view text);
    void clearProgress();

    std::ostream& m_stream;
    bool m_quiet;
    int m_terminalColumns;
    db::MessageSink m_previous;
    db::ProgressSink m_previousProgress;
    size_t m_errorCount = 0;
    bool m_lineIsOpen = false;
    std::string m_activity;
    /// The progress line as it stands on the terminal; empty when none does.
    std::string m_progressLine;
};

} // namespace host
