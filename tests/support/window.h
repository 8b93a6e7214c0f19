#pragma once

#include <functional>
#include <memory>

class QApplication;
class QMainWindow;
class QProgressBar;
class QToolButton;

namespace test {

/// A real main window on the offscreen platform, which is the host's for as long as it lives.
class HostWindow {
public:
    HostWindow();
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    /// What the status bar shows now, or null.
    QProgressBar* progressBar() const;
    QToolButton* abortButton() const;

    /// Calls `action` each time that events are processed.
    void onEvents(const std::function<void()>& action);

private:
    std::unique_ptr<QApplication> m_application;
    std::unique_ptr<QMainWindow> m_window;
};

} // namespace test
