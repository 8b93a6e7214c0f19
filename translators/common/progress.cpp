#include "translators/common/progress.h"

#include "libcdb/db.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>

namespace io {

void processEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

StatusProgress::StatusProgress(uint64_t total, const char* format)
{
    if (!appWindow())
        return;
    while (total >> m_shift > INT_MAX)
        ++m_shift;

    QStatusBar* statusBar = appWindow()->statusBar();
    m_bar = new QProgressBar(statusBar);
    m_bar->setMaximumWidth(200);
    m_bar->setRange(0, static_cast<int>(total >> m_shift));
    if (format)
        m_bar->setFormat(format);
    statusBar->insertWidget(0, m_bar);
    m_bar->show();
}

StatusProgress::~StatusProgress()
{
    delete m_button;
    delete m_bar;
}

void StatusProgress::addAbortButton(const char* toolTip, const std::function<void()>& onAbort)
{
    if (!isShown())
        return;
    auto* statusBar = static_cast<QStatusBar*>(m_bar->parentWidget());
    m_button = new QToolButton(statusBar);
    m_button->setAutoRaise(true);
    // The icon is the editor's; a host without it gets the text.
    if (const QPixmap icon(":/images/editcut.png"); !icon.isNull())
        m_button->setIcon(icon);
    m_button->setText("Abort");
    m_button->setToolTip(toolTip);
    QObject::connect(m_button, &QToolButton::clicked, onAbort);
    statusBar->insertWidget(1, m_button);
    m_button->show();
}

void StatusProgress::setMaximumHeight(int pixels)
{
    if (isShown())
        m_bar->setMaximumHeight(pixels);
}

bool StatusProgress::isShown() const
{
    return !m_bar.isNull();
}

void StatusProgress::setValue(uint64_t done)
{
    if (isShown())
        m_bar->setValue(static_cast<int>(std::min<uint64_t>(done >> m_shift, m_bar->maximum())));
}

} // namespace io
