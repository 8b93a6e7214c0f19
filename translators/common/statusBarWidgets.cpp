/*
 * Puts a progress bar and an abort button into the status bar of a Qt main window, behind virtual
 * calls that one extern "C" function hands out. Callers hold the widgets as plain QObject
 * references and pass the bar back to resize it, move it or give it a button. The button finds its
 * status bar through the bar's parent, so the bar has to be made first.
 */
#include "translators/common/statusBarWidgets.h"

#include <QMainWindow>
#include <QPixmap>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>

namespace io {
namespace {

/// The objects given back are ours, so the casts hold.
QProgressBar& progressBar(QObject& bar)
{
    return static_cast<QProgressBar&>(bar);
}

class Widgets final : public StatusBarWidgets {
public:
    QObject* addBar(QMainWindow& window, int maximum, const char* format) const override
    {
        QStatusBar* statusBar = window.statusBar();
        auto* bar = new QProgressBar(statusBar);
        bar->setMaximumWidth(200);
        bar->setRange(0, maximum);
        if (format)
            bar->setFormat(format);
        statusBar->insertWidget(0, bar);
        bar->show();
        return bar;
    }

    QObject* addAbortButton(QObject& bar, const char* toolTip,
                            const std::function<void()>& onAbort) const override
    {
        auto* statusBar = static_cast<QStatusBar*>(progressBar(bar).parentWidget());
        auto* button = new QToolButton(statusBar);
        button->setAutoRaise(true);
        // The icon is the editor's; a host without it gets the text.
        if (const QPixmap icon(":/images/editcut.png"); !icon.isNull())
            button->setIcon(icon);
        button->setText("Abort");
        button->setToolTip(toolTip);
        QObject::connect(button, &QToolButton::clicked, onAbort);
        statusBar->insertWidget(1, button);
        button->show();
        return button;
    }

    void setMaximumHeight(QObject& bar, int pixels) const override
    {
        progressBar(bar).setMaximumHeight(pixels);
    }

    void setValue(QObject& bar, int value) const override
    {
        // QProgressBar ignores a value outside its range, so without the cap a count of 105 on a
        // bar that ends at 100 would leave it where it stood.
        progressBar(bar).setValue(std::min(value, progressBar(bar).maximum()));
    }
};

} // namespace
} // namespace io

const io::StatusBarWidgets* layoutioStatusBarWidgets()
{
    // One object without state serves every window, so callers share it and never delete it.
    static const io::Widgets widgets;
    return &widgets;
}
