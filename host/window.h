#pragma once

namespace host {

/// The host's main window, with the toolkit's application object when the process has none yet. It is made in
/// the module liblayoutio-window.so, so that a run without a window never loads Qt Gui and Widgets. While it
/// lives, it is the database's `appWindow()`.
class Window {
public:
    virtual ~Window() = default;
};

} // namespace host

/// What liblayoutio-window.so offers: a new window, shown.
extern "C" host::Window* layoutioOpenWindow();
