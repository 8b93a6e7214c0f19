#pragma once

#include "libcdb/db.h"
#include "libcpp/cpp_string.h"

namespace io {

/// Counts one kind of repeated message, and silences it at `db::m_MaxErrCount` with one notice.
class WarningLimit {
public:
    /// What happens to the message that reaches the limit.
    enum Rule { NoticeReplacesLast, NoticeFollowsLast };

    explicit WarningLimit(Rule rule, const char* notice = "Further warnings will be suppressed\n",
                          db::Severity severity = db::Severity::Warning)
        : m_rule(rule), m_notice(notice), m_severity(severity)
    {}

    /// Calls `report` unless the message has been silenced.
    template <class Report>
    void operator()(Report report)
    {
        if (++m_count > limit())
            return;
        const bool isLast = m_count == limit();
        if (!isLast || m_rule == NoticeFollowsLast)
            report();
        if (isLast)
            db::report(m_severity, m_notice);
    }

    /// How many messages there have been, also those that were silenced.
    uint64_t count() const { return m_count; }

    /// Once the notice has been given, reports in one line how many messages there were in all; `what` begins
    /// the line.
    void reportCount(std::string_view what) const
    {
        if (m_count > 0 && m_count >= limit())
            db::report(m_severity, cppFormat("%.*s: %llu in all\n", int(what.size()), what.data(),
                                             static_cast<unsigned long long>(m_count)));
    }

private:
    static uint64_t limit() { return static_cast<uint64_t>(std::max(db::m_MaxErrCount, 0)); }

    Rule m_rule;
    const char* m_notice;
    db::Severity m_severity;
    uint64_t m_count = 0;
};

} // namespace io
