#pragma once

#include "tests/support/support.h"

namespace test {

/// Has the cells INV (A, Y; 1 by 1 micron, with supply pins) and RAM (D[0] to D[3]) in the library.
class VerilogTest : public DbTest {
protected:
    VerilogTest() { EXPECT_THAT(runSteps({"read-lef", cells}), Succeeds()); }

    /// Reads a netlist, with any further options and steps.
    Outcome read(std::string_view netlist, Strings more = {})
    {
        more.insert(more.begin(), {"--quiet", "read-verilog", writeFile("in.v", netlist)});
        return runSteps(more);
    }

    /// Whether yosys finds the same circuit in both files, and iverilog accepts the second.
    static testing::AssertionResult sameNetlist(const std::string& top, const std::string& first,
                                                const std::string& second, Strings lefs)
    {
        lefs.insert(lefs.begin(),
                    {"python3", sourcePath("tests/translators/verilog/same_netlist.py"), top, first, second});
        const Outcome verdict = runProgram(lefs);
        return testing::AssertionResult(verdict.out == "same\n") << verdict;
    }

    /// "PIN=net" for each pin of a view or terminal of an instance, but for those of the supplies.
    template <class Range>
    static std::string netsOf(const Range& pins)
    {
        std::string text;
        for (const auto* pin : pins) {
            if (const std::string name = pin->name(); name != "VDD" && name != "VSS")
                text += (text.empty() ? "" : " ") + name + "=" + pin->getNet()->name();
        }
        return text;
    }
    static std::string netsOf(cdb::cellView& view, std::string_view instName)
    {
        const cdb::inst* instance = view.dbFindInstByName(instName);
        return instance ? netsOf(instance->instPins()) : "no such instance";
    }

    const std::string cells = sourcePath("tests/translators/verilog/cells.lef");
};

} // namespace test
