#include "translators/common/progress.h"

#include "libcdb/db.h"
#include "libcpp/cpp_module.h"
#include "translators/common/statusBarWidgets.h"
#include "translators/layoutio.h"

#include <QCoreApplication>

#include <chrono>

namespace io {
namespace {

/// The module beside liblayoutio, loaded at the first call.
const StatusBarWidgets& widgets()
{
    static const StatusBarWidgets& loaded = []() -> const StatusBarWidgets& {
        const std::filesystem::path folder = cppFolderOf(reinterpret_cast<const void*>(&layoutioVersion));
        using Get = const StatusBarWidgets* (*)();
        return *reinterpret_cast<Get>(
            cppModuleSymbol({&folder, 1}, "liblayoutio-statusbar.so", "layoutioStatusBarWidgets"))();
    }();
    return loaded;
}

} // namespace

void processEvents()
{
    if (!QCoreApplication::instance())
        return;
    // Handling events asks the system about the host's sources of events, a system call each time, and
    // readers call this every few thousand records. Without a window, where no one watches a reader's
    // progress, events are handled at most every 5 ms.
    using Clock = std::chrono::steady_clock;
    constexpr auto interval = std::chrono::milliseconds(5);
    thread_local Clock::time_point last;
    if (!appWindow()) {
        const Clock::time_point now = Clock::now();
        if (now - last < interval)
            return;
        last = now;
    }
    QCoreApplication::processEvents();
}

StatusProgress::StatusProgress(uint64_t total, const char* format) : m_total(total)
{
    if (!appWindow()) {
        if (db::hasProgressSink()) {
            m_sinkText = format ? format : "";
            db::showProgress(0.0, *m_sinkText);
        }
        return;
    }
    while (total >> m_shift > INT_MAX)
        ++m_shift;
    m_bar = widgets().addBar(*appWindow(), static_cast<int>(total >> m_shift), format);
}

StatusProgress::~StatusProgress()
{
    delete m_button;
    delete m_bar;
    if (m_sinkText)
        db::showProgress(std::nullopt);
}

void StatusProgress::addAbortButton(const char* toolTip, const std::function<void()>& onAbort)
{
    if (hasBar())
        m_button = widgets().addAbortButton(*m_bar, toolTip, onAbort);
}

void StatusProgress::setMaximumHeight(int pixels)
{
    if (hasBar())
        widgets().setMaximumHeight(*m_bar, pixels);
}

bool StatusProgress::isShown() const
{
    return hasBar() || m_sinkText;
}

bool StatusProgress::hasBar() const
{
    return !m_bar.isNull();
}

void StatusProgress::setValue(uint64_t done)
{
    if (hasBar())
        widgets().setValue(*m_bar, static_cast<int>(std::min<uint64_t>(done >> m_shift, INT_MAX)));
    else if (m_sinkText && m_total > 0)
        db::showProgress(std::min(1.0, static_cast<double>(done) / static_cast<double>(m_total)),
                         *m_sinkText);
}

} // namespace io
