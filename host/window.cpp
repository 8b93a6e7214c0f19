#include "host/window.h"

#include "libcdb/db.h"
#include "libcpp/cpp_exception.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

#include <memory>

#include <xcb/xcb.h>

namespace host {
namespace {

class MainWindow final : public Window {
public:
    MainWindow()
    {
        m_window.statusBar();
        m_window.resize(480, 60);
        m_window.show();
        setAppWindow(&m_window);
    }

    ~MainWindow() override { setAppWindow(nullptr); }

private:
    std::unique_ptr<QApplication> makeApplication()
    {
        if (QCoreApplication::instance())
            return nullptr;
        // Qt aborts when it finds no display, or cannot open the one that it is given, so a run without one
        // draws off the screen and a display that cannot be opened fails the window before Qt tries it.
        const QByteArray display = qgetenv("DISPLAY");
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (platform.isEmpty() && display.isEmpty() && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        else if (platform.isEmpty() ? !display.isEmpty() : platform.startsWith("xcb"))
            checkXDisplay(display);
        return std::make_unique<QApplication>(m_argc, m_argv);
    }

    /// Throws cppException unless the X display can be opened.
    static void checkXDisplay(const QByteArray& display)
    {
        xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
        const bool opened = xcb_connection_has_error(connection) == 0;
        xcb_disconnect(connection);
        if (!opened)
            cppThrow(display.isEmpty() ? "can't open a display: DISPLAY is not set"
                                       : "can't open display " + display.toStdString());
    }

    int m_argc = 1;
    char m_name[9] = "layoutio";
    char* m_argv[2] = {m_name, nullptr};
    // Made before the window and destroyed after it.
    std::unique_ptr<QApplication> m_application = makeApplication();
    QMainWindow m_window;
};

} // namespace
} // namespace host

host::Window* layoutioOpenWindow()
{
    return new host::MainWindow();
}
