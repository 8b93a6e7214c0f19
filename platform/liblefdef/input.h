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

/// What the callbacks of a reader share: they can tell where in the file the parser stands.
class Located {
public:
    /// "FILE, line N: ", of the last word that the parser has read; empty outside a read.
    std::string position() const { return m_position ? m_position() : std::string(); }

    /// Set by the parser for the length of a read.
    void locate(std::function<std::string()> position) { m_position = std::move(position); }

private:
    std::function<std::string()> m_position;
};

} // namespace LefDefParser
