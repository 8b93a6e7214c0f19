/*
 * Turns failed checks into exceptions that carry the place of the check's caller, which is why
 * each helper hands `where` on.
 */
#include "libcpp/cpp_exception.h"

cppException::cppException(const std::string& message, cppSourceLine where)
    : std::runtime_error(message), m_where(where)
{}

std::string_view cppSourceLine::stem() const
{
    std::string_view path = file;
    // Without a slash, `rfind` gives `npos`, which the 1 wraps to 0, so nothing is removed. Only
    // the last extension goes: "a/b.c.cpp" gives "b.c".
    path.remove_prefix(path.rfind('/') + 1);
    return path.substr(0, path.rfind('.'));
}

void cppThrow(const std::string& message, cppSourceLine where)
{
    throw cppException(message, where);
}

void cppCheckPointer(const void* pointer, const char* name, cppSourceLine where)
{
    if (!pointer)
        cppThrow(std::string("NULL Pointer: ") + name + "\n", where);
}

void cppAssert(bool holds, const char* text, cppSourceLine where)
{
    if (!holds)
        cppThrow(std::string("Assertion failed: ") + text + "\n", where);
}

void cppUnreachable(cppSourceLine where)
{
    cppThrow("Hit unreachable code! ", where);
}
