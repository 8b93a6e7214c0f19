/*
 * Asks the system for the user, host and time, and blocks signals for a scope.
 */
#include "libcpp/cpp_system.h"

#include <pthread.h>
#include <pwd.h>
#include <unistd.h>

cppSignalsHeld::cppSignalsHeld()
{
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &m_before);
}

cppSignalsHeld::~cppSignalsHeld()
{
    // Restores the earlier mask instead of unblocking everything, so signals that were already
    // blocked stay blocked.
    pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
}

std::string cppGetUserName()
{
    const passwd* user = getpwuid(geteuid());
    return user ? user->pw_name : "unknown";
}

std::string cppGetHostName()
{
    // The last byte is never offered to gethostname, so the name ends in a zero even when cut.
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? name : "unknown";
}

std::tm cppLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string cppGetCurrentTime()
{
    const std::tm now = cppLocalTime();
    char buffer[32] = {};
    asctime_r(&now, buffer);
    const std::string line = buffer;
    return line.substr(0, line.find('\n'));
}
