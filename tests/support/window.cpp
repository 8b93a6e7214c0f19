/*
 * Sets up a Qt application and main window without a display and registers the window through
 * `setAppWindow` until destruction, so tests can look up status bar widgets.
 */
#include "tests/support/window.h"

#include "libcdb/db.h"

#include <QApplication>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace test {

HostWindow::HostWindow()
{
    // `QApplication` keeps references to these, so they must outlive it.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    m_application = std::make_unique<QApplication>(argc, argv);
    m_window = std::make_unique<QMainWindow>();
    m_window->show();
    setAppWindow(m_window.get());
}

HostWindow::~HostWindow()
{
    // Unregisters the window while it still exists; the members are destroyed after this.
    setAppWindow(nullptr);
}

QProgressBar* HostWindow::progressBar() const
{
    return m_window->statusBar()->findChild<QProgressBar*>();
}

QToolButton* HostWindow::abortButton() const
{
    return m_window->statusBar()->findChild<QToolButton*>();
}

void HostWindow::onEvents(const std::function<void()>& action)
{
    auto* timer = new QTimer(m_window.get());
    QObject::connect(timer, &QTimer::timeout, action);
    // A zero interval fires whenever the event loop runs.
    timer->start(0);
}

} // namespace test
