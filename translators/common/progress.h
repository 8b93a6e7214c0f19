#pragma once

#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace io {

/// Lets the host handle its pending events. Call it on the thread of the host's window. Without a window, it
/// does so at most every 5 ms.
void processEvents();

/// A progress bar in the status bar of the host's window, for as long as this object lives. Without a window
/// it goes to the database's progress sink, if there is one, and otherwise shows nothing. With one, its
/// widgets come from the module liblayoutio-statusbar.so beside liblayoutio, so that a run without a window
/// never loads Qt Gui and Widgets; the constructor throws cppException when the module can't be loaded.
class StatusProgress {
public:
    /// `format` is the bar's text, in which "%p" stands for the percentage; null leaves Qt's own.
    explicit StatusProgress(uint64_t total, const char* format = nullptr);
    ~StatusProgress();
    StatusProgress(const StatusProgress&) = delete;
    StatusProgress& operator=(const StatusProgress&) = delete;

    /// Puts a button beside the bar. `onAbort` runs within `processEvents` and must not destroy this object.
    void addAbortButton(const char* toolTip, const std::function<void()>& onAbort);

    void setMaximumHeight(int pixels);

    /// Whether the progress is shown, in a bar or through the sink.
    bool isShown() const;
    void setValue(uint64_t done);

private:
    bool hasBar() const;

    /// Set where the progress goes to the sink.
    std::optional<std::string> m_sinkText;
    uint64_t m_total = 0;
    /// A bar counts in 32 bits, so a larger total is shifted down.
    int m_shift = 0;
    QPointer<QObject> m_bar;
    QPointer<QObject> m_button;
};

} // namespace io
