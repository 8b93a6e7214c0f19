/*
 * Statements that change a netlist are written to a file and applied by the eco step to a small
 * Verilog module. The tests then look at the nets and pins in the database, or write the module
 * out again and compare it with an expected netlist. Faults fall into two groups, those that skip
 * one statement and those that end the run. The last test calls the placing of an instance
 * directly.
 */
#include "tests/translators/verilog/verilogTest.h"
#include "translators/eco/io_EcoIn.h"

namespace {

using namespace cdb;
using namespace test;
using testing::HasSubstr;

struct Eco : VerilogTest {
    Eco()
    {
        // Three inverters in a row: a goes through u.1 to n, through u2 to m and through u3 to y.
        // The first name has a dot in it, so that splitting an instance from its pin is put to the
        // test. The net spare has no pins.
        EXPECT_THAT(read(R"(module top(a, y); input a; output y; wire spare;
                              INV \u.1 (.A(a), .Y(n)), u2(.A(n), .Y(m)), u3(.A(m), .Y(y));
                            endmodule)"),
                    Succeeds());
    }

    Outcome apply(std::string_view changes) { return runSteps({"eco", writeFile("changes.eco", changes)}); }

    // Members are set up before the constructor's body runs, so this refers to the view before the
    // module has been read. The reading must fill this same view and not put another in its place.
    cellView& top = view("top", "verilog");
};

TEST_F(Eco, ChangesShowInTheWrittenNetlist)
{
    // Comments run to the end of their line, even past a semicolon. A statement may go on over a
    // line break, which drops out of a name: "fr" and "esh" give the net fresh. In u.1.A the last
    // dot parts the pin from the instance u.1.
    const Outcome outcome = apply("# a comment; still one\r\n"
                                  "- Delete Cell u2; - Delete Net spare; - Add Pin x; * another\n"
                                  "- Add Cell new to Model INV;\t- Add Net fr\nesh;\n"
                                  "- Attach Pin new.A to Net a; - Attach Pin new.Y to Net fresh;\n"
                                  "- Attach Pin new.VDD to Net VDD; - Detach Pin u.1.A from Net a;\n"
                                  "- Change Pin u3.A from Net m to Net fresh;\n"
                                  "- Change Pin u.1.Y from Net gone to Net made;\n"
                                  "- Attach Pin u.1.A to Net y;\n");
    ASSERT_THAT(outcome, Succeeds());
    EXPECT_EQ(outcome.err, "");
    // The net m stays although its last pins have gone, and the net made appears because a Change
    // creates its target. The missing net gone is neither created nor reported.
    EXPECT_THAT(namesOf(top.nets()), testing::ElementsAre("a", "y", "VDD", "VSS", "n", "m", "fresh", "made"));
    EXPECT_TRUE(top.dbFindInstByName("new")->dbFindInstPinByName("VDD")->isSpecial());

    ASSERT_THAT(runSteps({"write-verilog", tempPath("out.v")}), Succeeds());
    // The netlists are compared by their connections, so the net may be called f here and fresh in
    // the written file.
    const std::string expected = writeFile("expected.v", R"(
        module top(input a, output y); INV \u.1 (.A(y)), new(.A(a), .Y(f)), u3(.A(f), .Y(y)); endmodule)");
    EXPECT_TRUE(sameNetlist("top", expected, tempPath("out.v"), {cells}));

    ASSERT_THAT(apply("- Change Cell u3 from Model INV to Model RAM;"), Succeeds());
    EXPECT_EQ(top.dbFindInstByName("u3")->getMaster(), &view("RAM", "abstract"));
}

TEST_F(Eco, APinThatTheMasterLacksIsNotConnected)
{
    // The last case first moves Y from m to m, which must leave it connected, and then asks for
    // the same on the missing pin B.
    for (const char* statement :
         {"- Attach Pin u2.B to Net a;", "- Change Pin u2.B from Net n to Net fresh;",
          "- Change Pin u2.Y from Net m to Net m; - Change Pin u2.B from Net m to Net m;"}) {
        const Outcome outcome = apply(statement);
        EXPECT_THAT(outcome, Succeeds());
        EXPECT_THAT(outcome.err, HasSubstr("Pin B not found on inst master for u2; nothing is connected\n"));
        EXPECT_EQ(netsOf(top, "u2"), "A=n Y=m") << statement;
    }
    // A Change creates its target net, as the test above shows, but not for a pin that the master
    // lacks.
    EXPECT_FALSE(top.dbFindNetByName("fresh"));

    ASSERT_THAT(runSteps({"write-verilog", tempPath("out.v")}), Succeeds());
    const std::string expected = writeFile("expected.v", R"(
        module top(input a, output y); INV \u.1 (.A(a), .Y(n)), u2(.A(n), .Y(m)), u3(.A(m), .Y(y)); endmodule)");
    EXPECT_TRUE(sameNetlist("top", expected, tempPath("out.v"), {cells}));
}

TEST_F(Eco, FaultsAreReportedAndChangeNothing)
{
    const struct {
        std::string statement;
        const char* message;
        // True where the statement is well formed but cannot be carried out, so that the ones
        // after it still run. False where the text itself is faulty and the run ends there.
        bool goesOn;
    } cases[] = {
        {"- Delete Cell no;", "Can't find inst no for ecoDeleteCell!", true},
        {"- Delete Net no;", "Can't find net no for ecoDeleteNet!", true},
        {"- Add Cell u2 to Model INV;", "Can't create inst u2, master INV!", true},
        {"- Attach Pin u2.A to Net no;", "Can't find net no for ecoAttachPin!", true},
        {"- Attach Pin no.A to Net a;", "Can't find inst no for ecoAttachPin!", true},
        {"- Detach Pin u2.A from Net no;", "Cannot find net no for ecoDetachPin!", true},
        {"- Change Pin no.A from Net a to Net no;", "Can't find inst no for ecoChangePin!", true},
        {"- Change Cell u2 from Model RAM to Model INV;", "Component for inst u2 should be RAM, got INV",
         true},
        {"- Change Cell u2 from Model INV to Model no;", "Macro no not found in library!", true},
        {"-;", "Expecting a verb at line 1", true},
        {"\n- Add;", "Expecting an object kind at line 2", true},
        {"Add Net no;", "Expecting '-', got Add at line 1", false},
        {";", "Expecting '-'", false},
        {"- add Net no;", "Unknown keyword : add", false},
        {"- Net no;", "Expecting one of Add, Detach, Delete, Change, Attach, got : Net", false},
        {"- Attach Net no;", "Bad token : Net", false},
        {"- Add Wire no;", "Unknown token : Wire", false},
        {"- Delete Cell;", "NULL Pointer: instName in ecoDeleteCell", false},
        {"- Attach Pin u2 to Net a;", "NULL Pointer: pinName in ecoAttachPin", false},
        {"- Change Pin u2.A from Net n;", "NULL Pointer: toNet in ecoChangePin", false},
        {"- Add Net " + std::string(4086, 'n') + ";", "Line 1 too long (more than 4096 chars)", false},
    };
    const size_t nets = top.getNumNets();
    for (const auto& c : cases) {
        // The added statement shows whether the run went on: the net next exists afterwards only
        // if it did.
        const Outcome outcome = apply(c.statement + "- Add Net next;");
        EXPECT_THAT(outcome, ExitsWith(1));
        EXPECT_THAT(outcome.err, HasSubstr(c.message));
        // The flag counts as 1 or 0, so a run that goes on must have one net more and a run that
        // ends must have none.
        EXPECT_EQ(top.getNumNets(), nets + c.goesOn) << c.statement;
        EXPECT_EQ(netsOf(top, "u2"), "A=n Y=m");
        // Takes the net away again, so that the count taken before the loop holds for the next
        // case.
        top.dbDeleteObj(top.dbFindNetByName("next"));
    }
    EXPECT_FALSE(io_EcoIn(tempPath("missing.eco").c_str()).runECO(0, &top));

    const std::string whole = "- Change Pin u2.A from Net n to Net m;";
    // Every beginning of the statement is tried, from one character up to all but the semicolon.
    // The missing end must be reported wherever the text breaks off, even inside a word.
    for (size_t size = 1; size < whole.size(); ++size)
        EXPECT_THAT(apply(whole.substr(0, size)).err, HasSubstr("Statement without ';'"));
}

TEST_F(Eco, AnInstanceIsPlacedAmidItsPlacedNeighbours)
{
    inst* middle = top.dbFindInstByName("u2");
    top.dbFindInstByName("u.1")->origin({100, 200});
    // Only u.1 has been given a place so far, so u2 lands on that very point.
    io_EcoIn::placeInst(middle);
    EXPECT_EQ(middle->origin(), Point(100, 200));

    top.dbFindInstByName("u3")->origin({300, 1000});
    io_EcoIn::placeInst(middle);
    // With both neighbours placed, the origin is halfway between (100, 200) and (300, 1000), which
    // is (200, 600). The box adds the inverter's size of 1000 by 1000.
    EXPECT_EQ(middle->bBox(), Rect(200, 600, 1200, 1600));
}

} // namespace
