// Facts about the machine, for file headers.
#pragma once

#include <ctime>

#include <signal.h>
#include <string>

/// Holds every signal off the calling thread for as long as it lives; a thread made meanwhile takes none.
class cppSignalsHeld {
public:
    cppSignalsHeld();
    ~cppSignalsHeld();
    cppSignalsHeld(const cppSignalsHeld&) = delete;
    cppSignalsHeld& operator=(const cppSignalsHeld&) = delete;

private:
    sigset_t m_before;
};

/// The login name of the process's user, or "unknown".
std::string cppGetUserName();

/// The machine's name, or "unknown".
std::string cppGetHostName();

/// The local date and time.
std::tm cppLocalTime();

/// The local date and time as "Sat Jan  3 17:46:20 2026", without a line end.
std::string cppGetCurrentTime();
