#pragma once

#include "libcdb/db.h"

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
        if (m_count >= db::m_MaxErrCount)
            return;
        const bool isLast = ++m_count == db::m_MaxErrCount;
        if (!isLast || m_rule == NoticeFollowsLast)
            report();
        if (isLast)
            db::report(m_severity, m_notice);
    }

private:
    Rule m_rule;
    const char* m_notice;
    db::Severity m_severity;
    int m_count = 0;
};

} // namespace io
