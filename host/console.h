#pragma once

#include "libcdb/db.h"

#include <iosfwd>

namespace host {

/// Shows the database's messages for as long as it lives, and counts the errors among them.
class Console {
public:
    /// With `quiet`, only warnings and errors are shown.
    Console(std::ostream& stream, bool quiet);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    size_t errorCount() const { return m_errorCount; }

    /// Ends a line that a message has left open.
    void endLine();

private:
    void show(db::Severity severity, std::string_view text);

    std::ostream& m_stream;
    bool m_quiet;
    db::MessageSink m_previous;
    size_t m_errorCount = 0;
    bool m_lineIsOpen = false;
};

} // namespace host
