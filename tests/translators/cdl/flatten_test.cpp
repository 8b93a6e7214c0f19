/*
 * Tests the CDL flattener by giving it small netlists and comparing the flat file, the warnings
 * and the errors. Most tests go through `elementsOf`, which calls `flatten` to write "in.cdl",
 * read it and write `flat`, and then returns only the element lines. The expected names show the
 * scheme: an element's own name comes first and the instance path follows, while a local net has
 * its path in front. The last tests cover the command line's failures, the printed hierarchy and
 * the netlist model itself.
 */
#include "tests/translators/cdl/cdlSupport.h"
#include "translators/cdl/io_CDLFlatten.h"

namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

struct CdlFlatten : DbTest {
    const std::string flat = tempPath("flat.cdl");

    bool flatten(const std::string& netlist, const char* separator = "|")
    {
        // Each call starts with empty lists, so a test sees the reports of its last netlist only.
        // `messages` keeps growing until a test clears it.
        warnings = errors = {};
        io_CDLFlatten flattener;
        flattener.read(writeFile("in.cdl", netlist).c_str(), "top");
        return flattener.write(flat.c_str(), "top", separator);
    }

    /// The element lines of the flat netlist.
    Strings elementsOf(const std::string& netlist)
    {
        EXPECT_TRUE(flatten(netlist));
        Strings lines = statementsIn(flat);
        // Blank lines and comments are already gone, so `line[0]` exists; this drops `.SUBCKT`,
        // `.GLOBAL` and `.ENDS`.
        std::erase_if(lines, [](const std::string& line) { return line[0] == '.'; });
        return lines;
    }
};

TEST_F(CdlFlatten, WritesPathsOutermostFirstAndKeepsItsLayout)
{
    // In `b`, called as X2 in X1, pin p is A of `a` and so `in` of the top, while q is the local
    // net m, written /X1/m. The `.global n` inside `b` does not make n global: it stays /X1/X2/n.
    // The second `b` is dropped, so no L1 appears, and the VDD declared twice is listed once.
    ASSERT_TRUE(
        flatten("*.SCALE Microns\r\n*.GLOBAL VDD\n.global VDD\n"
                ".SUBCKT top in\n\n+out W=1\n*.PININFO in:I out:O\nX1 in out / a\nR0 in out 1k\n  .ends\n"
                ".subckt a A Y\n.endl\nX2 A m b\nM1 Y m VDD VDD pch W=1u\n.ENDS a\n"
                ".subckt b p q\n.global n\nC1 p n 1p\nD1 n q dmod\n.ends\n"
                ".subckt b p q\nL1 p VDD 1\n.ends\n",
                "/"));
    EXPECT_EQ(readFile(flat),
              ".SUBCKT top in out\n*.PININFO  in:I out:O\n*\n*.SCALE MICRON\n.GLOBAL VDD\n\n*\n"
              "C1/X1/X2  in /X1/X2/n  C=1p\n"
              "D1/X1/X2  /X1/X2/n /X1/m dmod \n"
              "M1/X1  out /X1/m VDD VDD pch  W=1u\n"
              "R0  in out  R=1k\n.ENDS\n");
    EXPECT_THAT(warnings, IsEmpty());
}

TEST_F(CdlFlatten, WrapsLongPinLists)
{
    const std::string a(66, 'a');
    const std::string b(74, 'b');
    flatten(".subckt top " + a + " c " + b + " d\n.ends\n");
    // The first line comes to 12 + 66 + 2 = 80 characters and the second to 2 + 74 + 2 = 78. Pins
    // without a direction are written as B.
    EXPECT_THAT(readFile(flat),
                testing::StartsWith(".SUBCKT top " + a + " c\n+ " + b + " d\n+\n*.PININFO  " + a +
                                    ":B\n*.PININFO  c:B " + b + ":B\n*.PININFO  d:B\n*\n"));
}

TEST_F(CdlFlatten, TellsModelsFromValues)
{
    // The call gives `passed` the value 5, and `own` falls back to the default 1. A `$SUB` net is
    // mapped like a node: b is a pin and keeps its name, but well is local and becomes |X|well. A
    // bipolar transistor may have three nodes or four before its model.
    const std::pair<std::string, std::string> cases[] = {
        {"R1 a b r=10k", "R1|X a b R=10k"},
        {"R1 a b lvsres w=1u", "R1|X a b lvsres w=1u"},
        {"R1 a b w=1u r=2", "R1|X a b w=1u r=2"},
        {"R1 a b {2*k}", "R1|X a b R={2*k}"},
        {"R1 a b passed", "R1|X a b R=5"},
        {"R1 a b own", "R1|X a b R=1"},
        {"R1 a b .5 $SUB=b $[rp]", "R1|X a b R=.5 $SUB=b $[rp]"},
        {"R1 a b 1 $SUB=well", "R1|X a b R=1 $SUB=|X|well"},
        {"l1 a b -1n", "l1|X a b L=-1n"},
        {"D1 a b 2", "D1|X a b D area=2"},
        {"Q1 a b e npn 2", "Q1|X a b |X|e npn 2"},
        {"Q1 a b a s npn", "Q1|X a b a |X|s npn"},
    };
    for (const auto& [line, expected] : cases) {
        EXPECT_THAT(
            elementsOf(".subckt s a b own=1\n" + line + "\n.ends\n.subckt top a b\nX a b s passed=5\n.ends"),
            ElementsAre(expected));
    }
}

TEST_F(CdlFlatten, NamesNetsAfterTheHighestLevelThatTheyReach)
{
    // Pin p of `mid` is net t of the top, so both transistors name t. X3 passes two nodes for
    // three pins, which leaves c a local net of X3. VSS is global although its declaration comes
    // last.
    EXPECT_THAT(elementsOf(".subckt leaf a b c\nM1 a b c 0 nch\n.ends\n"
                           ".subckt mid p\nX2 VSS 0 p leaf\nX3 n/1 p leaf\n.ends\n"
                           ".subckt top\nX1 t mid\n.ends\n.global VSS\n"),
                ElementsAre("M1|X1|X2 VSS 0 t 0 nch", "M1|X1|X3 |X1|n/1 t |X1|X3|c 0 nch"));
    EXPECT_THAT(warnings, ElementsAre("Instance X3 in mid has 2 nodes, but its master leaf has 3 pins\n"));
}

TEST_F(CdlFlatten, CaseCountsUnlessItLeavesAPinOpen)
{
    // Net y stays apart from pin Y because Y is used itself. Nothing else uses pin clk, so CLK is
    // taken for it and becomes b.
    EXPECT_THAT(elementsOf(".subckt s Y clk\nM1 Y y CLK Y nch\n.ends\n.subckt top a b\nX a b s\n.ends\n"),
                ElementsAre("M1|X a |X|y b a nch"));
    EXPECT_THAT(warnings, ElementsAre("Net CLK of subckt s is taken for its pin clk\n"));
}

TEST_F(CdlFlatten, AParameterReplacesEachUseOnce)
{
    // W=a becomes b and stops there, although b is itself a parameter with the value 2. The call's
    // L=3 sets the declared l, so n=l gives 3, yet k=A does not match a.
    EXPECT_THAT(elementsOf(".subckt nch d l=1\nM1 d d d d nch W=a L=a m=b n=l k=A off\n.ends\n"
                           ".subckt top d\nX1 d nch a=b b=2 L=3 odd\n.ends\n"),
                ElementsAre("M1|X1 d d d d nch W=b L=b m=2 n=3 k=A off"));
    EXPECT_THAT(warnings, IsEmpty());
}

TEST_F(CdlFlatten, ACallOfASubcircuitThatOnlyTheModelsDefineIsALeaf)
{
    EXPECT_THAT(elementsOf(".subckt cell q\nX0 q wl bl gnd kit_nfet W=0.21u m=1\n.ends\n"
                           ".subckt top a b\nX1 a cell\nX2 b cell\n.ends\n"),
                ElementsAre("X0|X1 a |X1|wl |X1|bl |X1|gnd kit_nfet W=0.21u m=1",
                            "X0|X2 b |X2|wl |X2|bl |X2|gnd kit_nfet W=0.21u m=1"));
    // X0 is written twice, once for each instance of `cell`, but the warning comes once.
    EXPECT_THAT(warnings, ElementsAre("Can't find master kit_nfet for instance X0\n"));
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(CdlFlatten, AParameterThatTheCallLeavesOutTakesItsDefault)
{
    // X1 takes the default 1u, and WP=3u sets wp despite its case. X3 passes the name k, which
    // stays because a parameter of the top has no call to give it a value. The top's wl does not
    // reach into `inv`, so L=wl stays too.
    EXPECT_THAT(
        elementsOf(".SUBCKT inv A Y wp=1u\nM1 Y A VDD VDD pch W=wp L=wl\n.ENDS\n"
                   ".subckt top a b k=2u wl=1\nX1 a b inv\nX2 b a inv WP=3u\nX3 a a inv wp=k\n.ends\n"),
        ElementsAre("M1|X1 b a |X1|VDD |X1|VDD pch W=1u L=wl", "M1|X2 a b |X2|VDD |X2|VDD pch W=3u L=wl",
                    "M1|X3 a a |X3|VDD |X3|VDD pch W=k L=wl"));
    EXPECT_THAT(warnings, ElementsAre("Parameter k of M1|X3 is left unresolved\n"));
}

TEST_F(CdlFlatten, WhatIsLostOrDoubtfulIsReported)
{
    const struct {
        std::string body;
        Strings elements;
        std::string message;
    } cases[] = {
        {"R1 a b 1\nR1 c d 2", {"R1 a b R=1", "R1_6 c d R=2"}, "Element R1 is repeated at line 6"},
        {"X1 a R\nX2 a none w=1", {"X1 a R", "X2 a none w=1"}, "Can't find master none for instance X2\n"},
        {"M1 d g s nch w=1", {}, "Element M1 at line 5 is incomplete"},
        {"X1 a /", {}, "Element X1 at line 5 is incomplete"},
        {"V1 a b 1", {}, "Unsupported V1 ignored at line 5"},
        {"*.PININFO z:I", {}, "pin z not found for subckt top pininfo list\n"},
        {".ends\n.subckt", {}, "Empty .subckt ignored at line 6\n"},
        {"X1 a s r=1 m=2", {"R1|X1 a 0 R=1"}, "Instance |X1 is written once"},
    };
    for (const auto& c : cases) {
        // `flatten` does not clear this, so an earlier case's message could satisfy the check.
        messages.clear();
        EXPECT_EQ(elementsOf(".subckt s p r=2\nR1 p 0 r\n.ends\n.subckt top\n" + c.body + "\n.ends\n"),
                  c.elements);
        EXPECT_THAT(messages, HasSubstr(c.message));
    }
}

/// Subcircuits from "top" down to one resistor, each of which calls the next so many times, by calls whose
/// names have so many more characters.
std::string chain(int depth, int calls, int longer = 0)
{
    const std::string name = "X" + std::string(longer, 'x');
    // The netlist has `depth` + 2 subcircuits, from top and s0 to the one with the resistor, and
    // flattens to `calls` to the power of `depth` resistors: chain(2, 2) gives 4.
    std::string netlist = ".subckt top a\nX a s0\n.ends\n";
    for (int level = 0; level < depth; ++level) {
        netlist += cppFormat(".subckt s%d a\n", level);
        for (int call = 0; call < calls; ++call)
            netlist += cppFormat("%s%d a s%d\n", name.c_str(), call, level + 1);
        netlist += ".ends\n";
    }
    return netlist + cppFormat(".subckt s%d a\nR a 0 1\n.ends\n", depth);
}

TEST_F(CdlFlatten, NoHierarchyIsFlattenedThatIsEndlessTooDeepOrTooLarge)
{
    // Down to the resistor, the top and the chain below it are 1,000 subcircuits.
    EXPECT_THAT(elementsOf(chain(998, 1)), SizeIs(1));
    // A write that fails leaves the file of the one before.
    const std::string written = readFile(flat);

    // chain(100, 2) would give 2^100 elements. chain(30, 2, 40) gives 2^30, about 1.07 billion,
    // but each path has 30 names of 42 characters and their separators, 1290 bytes, which makes
    // some 1.4 trillion bytes in all.
    const std::pair<std::string, const char*> cases[] = {
        {".subckt top\nX1 a\n.ends\n.subckt a\nX2 top\n.ends\n", "Subckt top contains itself"},
        {chain(100, 2), "too many elements"},
        {chain(999, 1), "Subckt top is nested 1001 levels deep; more than 1000 cannot be flattened\n"},
        {chain(100'000, 1), "nested 100002 levels deep"},
        {chain(30, 2, 40), "more than 1099511627776 bytes of instance paths"},
        {"", "Can't find top cell top in netlist!\n"},
    };
    for (const auto& [netlist, message] : cases) {
        EXPECT_FALSE(flatten(netlist));
        EXPECT_THAT(errors, ElementsAre(HasSubstr(message)));
        // Compared as a bool, so a mismatch prints the message and not two texts whose path runs
        // through 999 calls.
        EXPECT_TRUE(readFile(flat) == written) << message;
    }
}

TEST_F(CdlFlatten, FilesThatFailAreErrors)
{
    const std::string in = writeFile("in.cdl", chain(1, 1));
    // The missing folder fails when the file is opened; /dev/full opens but refuses the data, so
    // that error appears only on writing.
    const Strings cases[] = {{tempPath("none"), flat, "File cannot be open for read: "},
                             {in, tempPath("none/flat"),
                              "File cannot be open for write: " + tempPath("none/flat") + ": No such file"},
                             {in, "/dev/full", "No space left"}};
    for (const Strings& c : cases) {
        const Outcome outcome = runSteps({"flatten-cdl", c[0], c[1], "--top", "top"});
        EXPECT_THAT(outcome, ExitsWith(1));
        EXPECT_THAT(outcome.err, HasSubstr(c[2]));
    }
}

TEST_F(CdlFlatten, PrintsTheHierarchy)
{
    io_CDLFlatten flattener;
    flattener.read(writeFile("in.cdl", ".subckt top\nX s\n.ends\n.subckt s a\nC1 a a 1\n.ends\n").c_str(),
                   "top");
    // Drops what reading reported, so that the comparison sees the printout alone.
    messages.clear();
    // The printout goes down from the top to the called cell s and ends with C, a device without a
    // subcircuit.
    flattener.printHierachy("top");
    EXPECT_EQ(messages,
              "Pins (in order):Nets:\n\n\nElements:\nElement X\nType 7\nDevice name s\nProperties:\n\n"
              "*** Cell s\nPins (in order): a\n\nNets:\n a\n\nElements:\n"
              "Element C1\nType 1\nDevice name C\nInst Pins: \n"
              "\tElement name: C1 Net Name: a Index: 0\n\tElement name: C1 Net Name: a Index: 1\n"
              "Properties: C=1\n\n*** Device C\n");
}

TEST(CdlModel, AddingANameAgainGivesWhatExists)
{
    cdlSubckt subckt;
    // The second `addPin` returns the pin that exists, and its first direction stands.
    subckt.addPin("a")->setDirection("O");
    subckt.addPin("a")->setDirection("i");
    EXPECT_STREQ(subckt.pinhash()->Lookup("a")->value->dirAsString(), "O");
    EXPECT_EQ(subckt.pins().size(), 1);

    cdlElement* element = subckt.addElem("X1");
    element->setType(cdlElementType::Call);
    element->setProperties({"w=1"});
    element->addProperties({"l=2"});
    element->addInstPin(new cdlInstPin(element, subckt.addNet("n"), 0));
    // Asking for X1 again must return the same element, with the properties set and those added
    // later in order.
    EXPECT_EQ(subckt.addElem("X1")->properties(), (QList<QString>{"w=1", "l=2"}));
    EXPECT_EQ(element->instPins().front()->net(), subckt.findNet("n"));
    // Only index 0 was connected; an index without a pin gives null.
    EXPECT_EQ(element->instPin(1), nullptr);
    EXPECT_FALSE(element->isSubCkt());
}

} // namespace
