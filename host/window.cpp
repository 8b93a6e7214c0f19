#include "host/window.h"

#include "libcdb/db.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

#include <memory>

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
        // Qt aborts when it finds no display.
        const bool hasDisplay =
            !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
        if (!hasDisplay && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(m_argc, m_argv);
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
