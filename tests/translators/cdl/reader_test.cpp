/*
 * Feeds small CDL netlists to io_CDLIn and compares the views, instances and messages that result.
 * The tests go through CdlIn::read, which writes the text to a file, reads it into the library
 * "work" and keeps the messages of that one read. Cells stay in the library from one read to the
 * next within a test, and some tests build on that. Instances are compared as a line of text made
 * by describe. The last test also gives its file to io_CDLFlatten.
 */
#include "tests/translators/cdl/cdlSupport.h"
#include "translators/cdl/io_CDLFlatten.h"
#include "translators/cdl/io_CDLIn.h"

namespace {

using namespace cdb;
using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;

/// The master, then the terminals and the properties. Text values are quoted.
std::string describe(const inst* instance)
{
    std::string text = instance->cellName();
    for (const instPin* terminal : instance->instPins())
        text += cppFormat(" %s:%s", terminal->name(), terminal->getNet()->name());
    for (const dbProp& property : instance->dbGetPropList()) {
        const char* name = property.name.c_str();
        // Numbers print bare and text in quotes, so an expected line also shows which values the
        // reader converted: 1u comes out as 1e-06, but 130n stays '130n'.
        const double* number = std::get_if<double>(&property.value);
        text += number ? cppFormat(" %s=%g", name, *number)
                       : cppFormat(" %s='%s'", name, instance->dbGetStringProp(name));
    }
    return text;
}

struct CdlIn : DbTest {
    void read(const std::string& netlist)
    {
        // A test may read several netlists and compare messages exactly, so nothing of an earlier
        // read may remain.
        warnings = errors = {};
        messages.clear();
        io_CDLIn(writeFile("in.cdl", netlist).c_str(), "work").read();
    }

    static cellView& netlist(const char* cell) { return view(cell, "netlist"); }
    static std::string instance(const char* cell, const char* name)
    {
        return describe(netlist(cell).dbFindInstByName(name));
    }
};

TEST_F(CdlIn, ASubcircuitGetsPinsAndColumnsOfInstances)
{
    // The continued comment, .param and .end before the first .subckt must pass without a message.
    // The header runs on over a \r\n line end, to a + with no blank after it. VDD is missing from
    // the pininfo and so becomes INOUT.
    std::string text = "* title\n+ goes on\n.param\n.end\n.subckt inv A\r\n+Y VDD w=1 x\n*.pininfo A:i Y:O\n";
    for (int i = 0; i < 12; ++i)
        text += cppFormat("R%d A Y 1\n", i);
    read(text + ".ends inv");
    EXPECT_EQ(messages, "");

    cellView& inv = netlist("inv");
    EXPECT_STREQ(inv.dbGetStringProp("pinorder"), "A Y VDD ");
    Strings directions;
    for (const pin* terminal : inv.pins())
        directions.push_back(terminal->getDirStr());
    EXPECT_THAT(directions, ElementsAre("INPUT", "OUTPUT", "INOUT"));
    // A column holds 11 instances 5000 apart: R10 is at 10 * 5000 = 50000, and R11 starts the next
    // column at x = 5000. The box below reaches 200 and 1600 beyond these origins.
    EXPECT_EQ(inv.dbFindInstByName("R10")->origin(), (Point{0, 50'000}));
    EXPECT_EQ(inv.dbFindInstByName("R11")->origin(), (Point{5000, 0}));
    EXPECT_EQ(inv.bBox(), Rect(-200, -1600, 5200, 51'600));
    EXPECT_FALSE(inv.isModified());
}

TEST_F(CdlIn, ElementLinesBecomeInstances)
{
    // The order matters, because the library is kept: Q1 makes npn a bipolar model, and the later
    // X1 line on npn reuses that master, with elementLetter recording that the line began with X.
    // In the first case, a=b=c is dropped and "e= off" leaves e empty.
    const std::pair<std::string, const char*> cases[] = {
        {"M1 d g s b nch w=1u l=130n k=p18fm e= off a=b=c",
         "nch D:d G:g S:s B:b w=1e-06 l='130n' k='p18fm' e=''"},
        {"D1 a c 1N4148 area=5pf", "1N4148 A:a C:c area=5e-12"},
        {"R1 a b 10k", "resistor PLUS:a MINUS:b R='10k'"},
        {"r1 a b rpoly 1.5K", "resistor PLUS:a MINUS:b modelName='rpoly' R=1500"},
        {"C1 a b 1p", "capacitor PLUS:a MINUS:b C=1e-12"},
        {"C1 a b c=nan", "capacitor PLUS:a MINUS:b c='nan'"},
        {"C1 a b cmim w=2M", "cmim PLUS:a MINUS:b modelName='cmim' w=2e+06"},
        {"L1 a b .5m", "inductor X:a Y:b L=0.0005"},
        {"Q1 c b e npn m=2", "npn C:c B:b E:e m=2"},
        {"J1 d g s jmod", "jmod D:d G:g S:s"},
        {"X1 a b / inv m=2", "inv A:a Y:b m=2"},
        {"X1 a b inv m=2", "inv A:a Y:b m=2"},
        {"X1 c b e npn", "npn C:c B:b E:e elementLetter='X'"},
        {"M1 a b a b inv w=1", "inv D:a G:b S:a B:b elementLetter='M' w=1"},
    };
    for (const auto& [line, expected] : cases) {
        read(".subckt inv A Y\n.ends\n.subckt top\n" + line + "\n.ends\n");
        EXPECT_EQ(describe(netlist("top").insts().front()), expected);
        EXPECT_EQ(messages,
                  line.starts_with("M1 a b a b inv") ? "Master inv at line 4 exists, and is no MOS\n" : "")
            << line;
    }
    EXPECT_STREQ(netlist("npn").dbGetStringProp("type"), "bjt");
}

TEST_F(CdlIn, AModelGetsOneSymbolWithItsArrowAndPorts)
{
    read(".subckt a\nM1 d g s b nch\nM2 d g s b NCH\nM3 d g s b nch\n.ends\n");
    // Tells the arrow by the box of the last shape on the Devices layer. nch has it there and NCH
    // does not, so names that differ in case are two models.
    const auto hasNArrow = [](const char* model) {
        return netlist(model).shapes(Layer::Devices).snapshot().back()->bBox() == Rect(-200, -200, 0, 0);
    };
    EXPECT_TRUE(hasNArrow("nch"));
    EXPECT_FALSE(hasNArrow("NCH"));
    // nch is used by M1 and again by M3; a symbol drawn twice would have more shapes than these
    // 10.
    EXPECT_EQ(netlist("nch").getNumShapes(), 10U);
    EXPECT_EQ(netlist("nch").dbFindPinByName("G")->ports().front()->bBox(), Rect(-1100, -100, -900, 100));
    EXPECT_EQ(netlist("nch").viewKind(), ViewKind::Symbol);
}

TEST_F(CdlIn, CallsWaitForTheDefinitionInTheirOwnFile)
{
    // This late has the pins Y A, the one in the next file A Y. X1 below connects a to A, so it
    // took the definition that follows it in its own file.
    read(".subckt late Y A\n.ends\n");
    read(".subckt top\nX0 a b late\n.ends\n"
         ".subckt top\nX1 a b late m=2\nX2 a never\nX3 b c never w=1\n.ends\n.subckt late A Y\nR1 A "
         "Y\n.ends\n");
    EXPECT_EQ(instance("top", "X1"), "late A:a Y:b m=2");
    EXPECT_STREQ(netlist("late").dbGetStringProp("type"), "sub");
    EXPECT_FALSE(netlist("top").bBox().isNull());
    // The list is exact: replacing the late of an earlier file gives no warning, a second top in
    // the same file does. The leaf gets its pin count from the longer call, X3, which leaves X2
    // one node short.
    EXPECT_THAT(warnings, ElementsAre(HasSubstr("top at line 4 replaces"),
                                      "Subckt never is not defined; it is called as a leaf of 2 pins\n",
                                      "Instance X2 in top has 1 nodes, but its master never has 2 pins\n"));

    // A subcircuit that no file defines is a leaf, with a pin for each node of its calls.
    EXPECT_EQ(instance("top", "X2"), "never 1:a");
    EXPECT_EQ(instance("top", "X3"), "never 1:b 2:c w=1");
    EXPECT_EQ(namesOf(netlist("never").pins()), (Strings{"1", "2"}));
    EXPECT_STREQ(netlist("never").dbGetStringProp("nlAction"), "ignore");
    read(".subckt top\nX4 d e never\n.ends\n.subckt never P Q\n.ends\n");
    EXPECT_EQ(instance("top", "X4"), "never P:d Q:e");
    EXPECT_THAT(warnings, ElementsAre(HasSubstr("never at line 4 replaces")));
}

TEST_F(CdlIn, FaultsAreReportedWithTheirLine)
{
    const std::pair<std::string, const char*> cases[] = {
        {"M1 d g s\n+ b", "Model name missing for MOS at line 3\n"},
        {"D1 a b area=1", "Model name missing for diode at line 2\n"},
        {"R1 a", "Node missing for resistor at line 2\n"},
        {"X1 a /", "Model name missing for subckt call at line 2\n"},
        {"X1 a b top", "Instance X1 in top has 2 nodes, but its master top has 1 pins\n"},
        {"Q1 c b e s npn", "Substrate node of bjt ignored at line 2\n"},
        {"D1 a b top", "Master top at line 2 exists, and is no diode\n"},
        {"\n.param x", "Unsupported element .param at line 3\n"},
        {"*.EQUIV", "Unsupported token *.EQUIV at line 2\n"},
        {"*.PININFO z:I a:U", "Pin z not found at line 2\nUnknown pin direction U at line 2\n"},
        {".ends\nR1",
         "Unknown token R1 at line 3 (device outside .subckt?)\nUnknown keyword .ends at line 4\n"},
        {".ends\n.subckt\nC1 a b",
         "Subckt name missing at line 3\nNo current cellView for capacitor at line 4\n"},
    };
    for (const auto& [body, expected] : cases) {
        read(".subckt top a\n" + body + "\n.ends\n");
        EXPECT_EQ(messages, expected);
    }
    EXPECT_THAT(runSteps({"read-cdl", tempPath("none")}), ExitsWith(1));
}

TEST_F(CdlIn, BothReadersNoticeACutAnywhereInASubcircuit)
{
    const std::string text =
        ".SUBCKT top a b p=1\n*.PININFO a:I b:O\nM1 a b\n+ a b nch w=p\nR1 a b 1k\nC1 a b c=1\n"
        "L1 a b 1\nD1 a b d\nQ1 a b a q\nJ1 a b a j\nX1 a b / top m=1\n.ENDS";
    // The cuts run from the bare keyword to ".END", one character short of the whole. Lengths 7
    // and 8 have no name yet; from 9 on the name has begun and the missing .ENDS is what gets
    // reported.
    for (size_t length = strlen(".SUBCKT"); length < text.size(); ++length) {
        read(text.substr(0, length));
        EXPECT_THAT(messages, HasSubstr(length <= strlen(".SUBCKT ") ? "name missing" : "without .ENDS"))
            << length;

        // The flattener takes the same cut file, so the first reader's messages must go, or they
        // would satisfy the check below.
        messages.clear();
        io_CDLFlatten flattener;
        flattener.read(tempPath("in.cdl").c_str(), "top");
        flattener.write(tempPath("flat.cdl").c_str(), "top", "|");
        EXPECT_THAT(messages, HasSubstr(length <= strlen(".SUBCKT ") ? "Empty" : "without .ENDS")) << length;
    }
}

} // namespace
