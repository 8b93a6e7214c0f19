#pragma once

#include <functional>

class QMainWindow;
class QObject;

namespace io {

/// The widgets of `StatusProgress`, which liblayoutio-statusbar.so makes. Each object that they take is one
/// that they made.
class StatusBarWidgets {
public:
    /// A progress bar from 0 to `maximum` in the window's status bar; `format` is its text unless null.
    virtual QObject* addBar(QMainWindow& window, int maximum, const char* format) const = 0;

    /// A button beside `bar` that calls `onAbort` when it is clicked.
    virtual QObject* addAbortButton(QObject& bar, const char* toolTip,
                                    const std::function<void()>& onAbort) const = 0;

    virtual void setMaximumHeight(QObject& bar, int pixels) const = 0;

    /// Moves the bar to `value`, or to its maximum if that is less.
    virtual void setValue(QObject& bar, int value) const = 0;

protected:
    ~StatusBarWidgets() = default;
};

} // namespace io

/// What liblayoutio-statusbar.so offers: its one set of widgets.
extern "C" const io::StatusBarWidgets* layoutioStatusBarWidgets();
