#pragma once

#include <functional>
#include <string>

class cppStreamReader;

namespace LefDefParser {

/// A LEF or DEF file to parse, and where the parser's own messages go. Each message is one finished line that
/// begins with the file name and the line number.
struct Input {
    cppStreamReader& stream;
    std::string fileName;
    /// Receives the syntax error that ends a read.
    std::function<void(const std::string&)> logError;
    /// Receives a notice, once for each kind, of geometry for which the records have no place.
    std::function<void(const std::string&)> logWarning;
};

} // namespace LefDefParser
