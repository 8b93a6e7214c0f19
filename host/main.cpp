#include "host/console.h"
#include "host/host.h"
#include "libcpp/cpp_streamwriter.h"

#include <clocale>
#include <csignal>
#include <cstring>
#include <iostream>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

/// Writes all of `text` to standard error, as a signal handler may.
void writeError(const char* text) noexcept
{
    for (size_t left = std::strlen(text); left > 0;) {
        const ssize_t written = write(STDERR_FILENO, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= size_t(written);
    }
}

/// A writer that is stopped leaves its target as it was; this removes the new file beside it too. The
/// progress line goes, and the run says why it ends.
extern "C" void removePartialFilesAndStop(int signal)
{
    cppRemovePartialFiles();
    writeError(host::Console::pendingLineEnd());
    writeError(signal == SIGINT    ? "layoutio: stopped by SIGINT\n"
               : signal == SIGTERM ? "layoutio: stopped by SIGTERM\n"
                                   : "layoutio: stopped by SIGHUP\n");
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void stopCleanlyOnSignals()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal that the caller has chosen to ignore stays ignored, as for a run in the background.
        if (std::signal(signal, removePartialFilesAndStop) == SIG_IGN)
            std::signal(signal, SIG_IGN);
    }
    // A file that outgrows the size limit fails its write with "File too large", which the writer reports;
    // the signal would stop the run without a word and leave the new file behind.
    std::signal(SIGXFSZ, SIG_IGN);
}

/// The width of the terminal that standard error writes to, or 0 where it writes to a file or a pipe.
int errorTerminalColumns()
{
    if (!isatty(STDERR_FILENO))
        return 0;
    winsize size{};
    constexpr int usual = 80;
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : usual;
}

} // namespace

int main(int argc, char** argv)
{
    // As an editor does. The library must give the same results in every locale.
    std::setlocale(LC_ALL, "");
    stopCleanlyOnSignals();
    return host::run({argv + 1, argv + argc}, std::cout, std::cerr, errorTerminalColumns());
}
