#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

/// A place in the source. As a default argument it is the place of the call.
struct cppSourceLine {
    cppSourceLine(const char* file = __builtin_FILE(), int line = __builtin_LINE()) : file(file), line(line)
    {}

    /// The file's name without folder and extension.
    std::string_view stem() const;

    const char* file;
    int line;
};

/// A broken invariant, or input that cannot be read on. `what()` is the message.
class cppException : public std::runtime_error {
public:
    explicit cppException(const std::string& message, cppSourceLine where = {});

    /// The source file of the throw, without folder and extension.
    std::string_view file() const { return m_where.stem(); }
    int line() const { return m_where.line; }

private:
    cppSourceLine m_where;
};

/// Throws a `cppException` by value.
[[noreturn]] void cppThrow(const std::string& message, cppSourceLine where = {});

/// Throws "NULL Pointer: " and `name` when `pointer` is null.
void cppCheckPointer(const void* pointer, const char* name, cppSourceLine where = {});

/// Throws "Assertion failed: " and `text` unless `holds`.
void cppAssert(bool holds, const char* text, cppSourceLine where = {});

/// Throws "Hit unreachable code! ".
[[noreturn]] void cppUnreachable(cppSourceLine where = {});
