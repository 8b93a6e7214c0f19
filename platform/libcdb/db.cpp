#include "libcdb/db.h"

#include "libcdb/library.h"
#include "libcpp/cpp_system.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QMainWindow* mainWindow = nullptr;
Clock::time_point timerStart = Clock::now();
db::MessageSink messageSink;
std::recursive_mutex messageMutex;
db::ProgressSink progressSink;

/// A format as a reader reads it: each conversion becomes "...", and the line end goes.
std::string describeKind(std::string_view kind)
{
    std::string shown;
    for (size_t i = 0; i < kind.size(); ++i) {
        if (kind[i] != '%') {
            shown += kind[i];
        } else if (i + 1 < kind.size() && kind[i + 1] == '%') {
            shown += '%';
            ++i;
        } else {
            i = std::min(kind.find_first_of("diouxXeEfFgGaAcspn", i + 1), kind.size());
            shown += "...";
        }
    }
    return cppPrintable(cppTrim(shown));
}

/// How often a kind of warning or error has come since `reportRepeats`.
struct Repeats {
    std::string kind;
    bool kindIsFormat;
    db::Severity severity;
    uint64_t count = 0;

    /// The kind as a reader reads it.
    std::string shown() const { return kindIsFormat ? describeKind(kind) : cppPrintable(cppTrim(kind)); }
};
std::vector<Repeats> repeats;
bool repeatsAreLimited = false;
/// Set while the `Message`s that complete a suppressed line are to be suppressed too.
bool lineIsSuppressed = false;

void pass(db::Severity severity, std::string_view text)
{
    const std::string shown = cppPrintable(text, "\n\t");
    if (messageSink)
        messageSink(severity, shown);
    else
        std::fwrite(shown.data(), 1, shown.size(), stderr);
}

/// Whether the message is to be shown; counts it when it is a warning or an error.
bool admit(db::Severity severity, std::string_view text, std::string_view kind, bool kindIsFormat)
{
    if (severity == db::Severity::Message && lineIsSuppressed) {
        lineIsSuppressed = !text.ends_with('\n');
        return false;
    }
    lineIsSuppressed = false;
    const int limit = db::m_MaxErrCount;
    if (severity < db::Severity::Warning || !repeatsAreLimited || limit <= 0)
        return true;
    auto found = std::ranges::find_if(
        repeats, [&](const Repeats& r) { return r.severity == severity && r.kind == kind; });
    if (found == repeats.end())
        found = repeats.insert(repeats.end(), {std::string(kind), kindIsFormat, severity});
    const uint64_t count = ++found->count;
    if (count <= static_cast<uint64_t>(limit))
        return true;
    lineIsSuppressed = !text.ends_with('\n');
    if (count == static_cast<uint64_t>(limit) + 1)
        pass(severity,
             cppFormat("Further %s will be suppressed: %s\n",
                       severity == db::Severity::Error ? "errors" : "warnings", found->shown().c_str()));
    return false;
}

/// Whether a format has no word of its own, so that only its text tells one kind of message from another.
bool isBare(const char* format)
{
    return std::ranges::none_of(describeKind(format), [](char c) { return cppIsLetter(c); });
}

/// The kind of a formatted message: its format or, for one without words of its own, its text. A format that
/// begins with a text, as "%s at line %u" does, takes the words that begin it, so that "Unknown keyword *|X"
/// and "Too few fields" are two kinds.
void reportFormatted(db::Severity severity, const char* format, va_list arguments)
{
    std::string kind;
    if (std::string_view(format).starts_with("%s")) {
        va_list copy;
        va_copy(copy, arguments);
        const char* text = va_arg(copy, const char*);
        va_end(copy);
        const std::string_view first = text ? text : "";
        const size_t end = std::min(
            first.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz "), first.size());
        const std::string_view words = cppTrim(first.substr(0, end));
        kind = std::string(words) +
               (words.size() == first.size() ? ""
                : words.empty()              ? "%s"
                                             : " %s") +
               (format + 2);
    }
    const std::string message = cppFormatList(format, arguments);
    if (isBare(format))
        db::report(severity, message);
    else
        db::report(severity, message, kind.empty() ? std::string_view(format) : std::string_view(kind));
}

} // namespace

cdb::Date db_DateTime()
{
    const std::tm now = cppLocalTime();
    return {uint8_t(now.tm_year % 100), uint8_t(now.tm_mon + 1), uint8_t(now.tm_mday),
            uint8_t(now.tm_hour),       uint8_t(now.tm_min),     uint8_t(now.tm_sec)};
}

QMainWindow* appWindow()
{
    return mainWindow;
}

void setAppWindow(QMainWindow* window)
{
    mainWindow = window;
}

namespace db {

// Never destroyed: taking a whole chip apart would only delay the end of the process.
dbObjList<cdb::library>* const m_libs = new dbObjList<cdb::library>;
int m_MaxErrCount = 100;
const char* const m_version = "layoutio " LAYOUTIO_VERSION;

cdb::library* getLibByName(std::string_view name)
{
    for (cdb::library* lib : *m_libs) {
        if (name == lib->libName())
            return lib;
    }
    return nullptr;
}

cdb::library* createLib(std::string_view name)
{
    cdb::library* lib = getLibByName(name);
    return lib ? lib : new cdb::library(name);
}

void closeLibs()
{
    while (const cdb::library* lib = m_libs->first())
        delete lib;
}

float getElapsed()
{
    return std::chrono::duration<float>(Clock::now() - timerStart).count();
}

void resetElapsed()
{
    timerStart = Clock::now();
}

MessageSink setMessageSink(MessageSink sink)
{
    const std::lock_guard lock(messageMutex);
    return std::exchange(messageSink, std::move(sink));
}

void report(Severity severity, std::string_view text)
{
    const std::lock_guard lock(messageMutex);
    if (admit(severity, text, text, false))
        pass(severity, text);
}

void report(Severity severity, std::string_view text, std::string_view format)
{
    const std::lock_guard lock(messageMutex);
    if (admit(severity, text, format, true))
        pass(severity, text);
}

void limitRepeats()
{
    const std::lock_guard lock(messageMutex);
    repeatsAreLimited = true;
}

void reportRepeats()
{
    const std::lock_guard lock(messageMutex);
    const std::vector<Repeats> counted = std::exchange(repeats, {});
    repeatsAreLimited = lineIsSuppressed = false;
    for (const Repeats& r : counted) {
        if (r.count > static_cast<uint64_t>(std::max(m_MaxErrCount, 0)))
            pass(r.severity,
                 cppFormat("%s: %llu in all\n", r.shown().c_str(), static_cast<unsigned long long>(r.count)));
    }
}

ProgressSink setProgressSink(ProgressSink sink)
{
    return std::exchange(progressSink, std::move(sink));
}

bool hasProgressSink()
{
    return static_cast<bool>(progressSink);
}

void showProgress(std::optional<double> share, std::string_view text)
{
    // A sink that shows progress where messages go must not be called while one of them is shown.
    const std::lock_guard lock(messageMutex);
    if (progressSink)
        progressSink(share, text);
}

void OutputNoPrompt(const char* text)
{
    report(Severity::Message, text ? text : "");
}

// Only a variadic function itself can start its argument list, so these cannot share a body in another way.
#define DEFINE_MESSAGE_FUNCTION(name, severity)                                                              \
    void name(const char* format, ...)                                                                       \
    {                                                                                                        \
        va_list arguments;                                                                                   \
        va_start(arguments, format);                                                                         \
        reportFormatted(severity, format, arguments);                                                        \
        va_end(arguments);                                                                                   \
    }

DEFINE_MESSAGE_FUNCTION(msg, Severity::Message)
DEFINE_MESSAGE_FUNCTION(info, Severity::Info)
DEFINE_MESSAGE_FUNCTION(warn, Severity::Warning)
DEFINE_MESSAGE_FUNCTION(error, Severity::Error)
DEFINE_MESSAGE_FUNCTION(msgNoPrompt, Severity::Message)
DEFINE_MESSAGE_FUNCTION(infoNoPrompt, Severity::Info)
DEFINE_MESSAGE_FUNCTION(warnNoPrompt, Severity::Warning)
DEFINE_MESSAGE_FUNCTION(errorNoPrompt, Severity::Error)

} // namespace db
