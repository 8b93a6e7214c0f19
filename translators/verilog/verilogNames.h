// What the reader and the writer both know about names.
#pragma once

#include "libcpp/cpp_string.h"

namespace io {

/// Whether `c` may stand in a name that is not escaped. Such a name begins with neither a digit nor '$'.
constexpr bool isVerilogNameCharacter(char c)
{
    return cppIsLetter(c) || cppIsDigit(c) || c == '_' || c == '$';
}

/// Whether `word` is reserved in Verilog, or in SystemVerilog, as which many tools read a netlist.
bool isVerilogKeyword(std::string_view word);

/// One bit of a vector.
struct NamedBit {
    std::string_view base;
    int index;
};

/// Takes a name like "d[3]" or "d<3>" apart; nothing for any other name. The base points into `name`.
std::optional<NamedBit> asBit(std::string_view name);

} // namespace io
