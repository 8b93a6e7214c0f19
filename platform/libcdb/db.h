// What the database keeps once per process: the open libraries, the messages and the host's window.
#pragma once

#include "libcdb/dbObjList.h"
#include "libcpp/cpp_string.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QMainWindow;

namespace cdb {
class library;

/// Year within its century, month, day, hour, minute, second.
using Date = std::array<uint8_t, 6>;
} // namespace cdb

/// The current local date and time.
cdb::Date db_DateTime();

/// The host's main window, or null when it has none.
QMainWindow* appWindow();
void setAppWindow(QMainWindow* window);

namespace db {

/// The open libraries, in the order of their opening until someone sorts them.
extern dbObjList<cdb::library>* const m_libs;

/// How often a repeated warning or error is shown. Readers that limit a kind of message themselves count
/// against it, and every message that goes through `report` is held to it as well (see there).
extern int m_MaxErrCount;

/// The name and version that file headers carry.
extern const char* const m_version;

/// The open library of that name, or null.
cdb::library* getLibByName(std::string_view name);

/// The open library of that name, which is made when there is none.
cdb::library* createLib(std::string_view name);

/// Destroys every open library. Those on a caller's stack must be gone by then.
void closeLibs();

/// The seconds since `resetElapsed`, or else since the database was loaded.
float getElapsed();
void resetElapsed();

enum class Severity { Message, Info, Warning, Error };

/// Receives each message as it was formatted, made printable. One may lack its line end, and be completed by
/// `Message`s.
using MessageSink = std::function<void(Severity, std::string_view text)>;

/// Installs `sink` and returns the one before it. Without a sink, messages go to standard error. The sink is
/// called by one thread at a time.
MessageSink setMessageSink(MessageSink sink);

// Messages of any length, formatted in the C locale. An editor may ask its user to acknowledge those that are
// not `NoPrompt`; a sink sees no difference.
void msg(const char* format, ...) CPP_PRINTF(1);
void info(const char* format, ...) CPP_PRINTF(1);
void warn(const char* format, ...) CPP_PRINTF(1);
void error(const char* format, ...) CPP_PRINTF(1);
void msgNoPrompt(const char* format, ...) CPP_PRINTF(1);
void infoNoPrompt(const char* format, ...) CPP_PRINTF(1);
void warnNoPrompt(const char* format, ...) CPP_PRINTF(1);
void errorNoPrompt(const char* format, ...) CPP_PRINTF(1);

/// Passes a finished text on as a `Message`.
void OutputNoPrompt(const char* text);

/// Passes a finished text on. Its bytes come from files, so they reach the sink as `cppPrintable` shows them,
/// line ends and tabs kept: no name can move a terminal's cursor or set its title.
///
/// Between `limitRepeats` and `reportRepeats`, a warning or error of the same kind (the same `format`, which
/// the printf-style forms give, else the same text) is passed on `m_MaxErrCount` times; the next one gives
/// "Further warnings will be suppressed: KIND\n" (or errors), and the rest are only counted, along with the
/// `Message`s that complete their lines.
void report(Severity severity, std::string_view text);
void report(Severity severity, std::string_view text, std::string_view format);

/// Holds each kind of warning and error to the limit from now on, so that a faulty file cannot flood its
/// reader's messages. The host does so for each step.
void limitRepeats();

/// Reports, for each kind of message that was suppressed, how many there were in all, as "KIND: N in all\n"
/// with the format's conversions shown as "...", and passes every message on again.
void reportRepeats();

/// Receives how far long work has come where the host has no window to show a progress bar in: the share
/// done, from 0 to 1, and the bar's text, in which "%p" stands for the percentage, or an empty text. No share
/// means that the work is over.
using ProgressSink = std::function<void(std::optional<double> share, std::string_view text)>;

/// Installs `sink` and returns the one before it. Without a sink, progress is not shown. The sink is called
/// by one thread at a time, never while the message sink is.
ProgressSink setProgressSink(ProgressSink sink);
bool hasProgressSink();

/// Passes progress on to the sink, if there is one.
void showProgress(std::optional<double> share, std::string_view text = {});

} // namespace db
