#include "host/window.h"

#include "libcdb/db.h"
#include "libcpp/cpp_exception.h"
#include "libcpp/cpp_string.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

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
        const QtMessageHandler previous = qInstallMessageHandler(platformMessage);
        auto application = std::make_unique<QApplication>(m_argc, m_argv);
        qInstallMessageHandler(previous);
        for (const auto& [type, isPlatforms, message] : std::exchange(heldMessages(), {}))
            previous ? previous(type, {}, message) : qt_message_output(type, {}, message);
        return application;
    }

    /// What Qt has said while its platform starts. It ends the process when the platform can't start, with
    /// a fatal message, which the first of them explains.
    /// Each with its type, and whether it is the platform's own.
    static std::vector<std::tuple<QtMsgType, bool, QString>>& heldMessages()
    {
        static std::vector<std::tuple<QtMsgType, bool, QString>> messages;
        return messages;
    }

    /// Ends the run as when a display can't be opened, rather than by Qt's abort, on a platform such as
    /// Wayland whose plugin is missing or whose display Qt can't reach.
    static void platformMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type != QtFatalMsg) {
            // The platform's own messages say best why it failed.
            const bool isPlatforms =
                context.category && std::string_view(context.category).starts_with("qt.qpa");
            heldMessages().emplace_back(type, isPlatforms, message);
            return;
        }
        const auto held = heldMessages();
        const auto explains = std::ranges::find_if(held, [](const auto& m) { return std::get<1>(m); });
        const QString reason = explains != held.end() ? std::get<2>(*explains)
                               : held.empty()         ? message
                                                      : std::get<2>(held.front());
        const std::string platform = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
                                         ? std::string("Qt's default platform")
                                         : "platform " + qgetenv("QT_QPA_PLATFORM").toStdString();
        std::fprintf(stderr, "layoutio: --window: can't start %s: %s\n", cppPrintable(platform).c_str(),
                     cppPrintable(reason.simplified().toStdString()).c_str());
        std::fflush(stderr);
        // Nothing has been read or written yet, and Qt is half made: there is nothing to clean up.
        std::_Exit(1);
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
