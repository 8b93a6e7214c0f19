// Facts about the machine, for file headers.
#pragma once

#include <ctime>
#include <string>

/// The login name of the process's user, or "unknown".
std::string cppGetUserName();

/// The machine's name, or "unknown".
std::string cppGetHostName();

/// The local date and time.
std::tm cppLocalTime();

/// The local date and time as "Sat Jan  3 17:46:20 2026", without a line end.
std::string cppGetCurrentTime();
