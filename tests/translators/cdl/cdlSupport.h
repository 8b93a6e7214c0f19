// What the CDL tests share.
#pragma once

#include "tests/support/support.h"

namespace test {

/// The lines of a netlist file that are neither blank nor comments, with one blank between words.
inline Strings statementsIn(const std::string& path)
{
    Strings statements;
    const std::string text = readFile(path);
    for (const std::string_view line : cppSplit(text, "\n")) {
        std::string statement;
        for (const std::string_view word : cppSplit(line))
            statement.append(statement.empty() ? "" : " ").append(word);
        if (!statement.empty() && statement[0] != '*')
            statements.push_back(statement);
    }
    return statements;
}

/// A written netlist without the lines of its header that name the time and the library.
inline std::string withoutStamps(const std::string& path)
{
    const std::string written = readFile(path);
    std::string text;
    for (const std::string_view line : cppSplit(written, "\n")) {
        if (!line.starts_with("* Netlist created: ") && !line.starts_with("* Library"))
            text.append(line).push_back('\n');
    }
    return text;
}

/// KLayout's verdict on a subcircuit of two files: "same" and the number of its devices, or "different".
inline std::string compareNetlists(const std::string& first, const std::string& second,
                                   const std::string& top)
{
    const Outcome outcome = runKLayout("tests/translators/cdl/same_netlist.py",
                                       {"first=" + first, "second=" + second, "top=" + top});
    return outcome.status == 0 ? std::string(cppSplit(outcome.out, "\n").back()) : outcome.out + outcome.err;
}

/// netgen's verdict on a subcircuit of two files, each flattened: "same" and the number of its devices, or
/// "different" and netgen's report. It matches pins by name and leaves device parameters alone.
inline std::string sameCircuit(const std::string& first, const std::string& second, const std::string& top)
{
    const Outcome outcome =
        runProgram({"python3", sourcePath("tests/translators/cdl/same_circuit.py"), first, second, top});
    const std::string_view verdict = cppSplit(outcome.out, "\n").front();
    return verdict.starts_with("same") ? std::string(verdict) : outcome.out + outcome.err;
}

} // namespace test
