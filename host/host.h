#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace host {

enum ExitStatus { Success = 0, Failure = 1, BadUsage = 2 };

/// Runs a command line, given without the program's name, on the process's database. Results go to `out` and
/// messages to `err`. Where `err` is a terminal, `terminalColumns` is its width, and long work shows its
/// progress there unless the run is quiet.
ExitStatus run(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
               int terminalColumns = 0);

} // namespace host
