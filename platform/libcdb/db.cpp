#include "libcdb/db.h"

#include "libcdb/library.h"
#include "libcpp/cpp_system.h"

#include <chrono>
#include <cstdio>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

QMainWindow* mainWindow = nullptr;
Clock::time_point timerStart = Clock::now();
db::MessageSink messageSink;
std::recursive_mutex messageMutex;
db::ProgressSink progressSink;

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
    if (messageSink)
        messageSink(severity, text);
    else
        std::fwrite(text.data(), 1, text.size(), stderr);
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
        const std::string text = cppFormatList(format, arguments);                                           \
        va_end(arguments);                                                                                   \
        report(severity, text);                                                                              \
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
