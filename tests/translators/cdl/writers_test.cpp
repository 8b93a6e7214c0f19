/*
 * Builds small schematics in memory, writes them with the write-cdl and write-hnl steps and checks
 * the text, the reported messages or the circuit. The fixture's helpers make symbols, pins and
 * placed instances; write and elements run a step on the schematic "top" and leave its result in
 * outcome. Some tests start from a netlist, a LEF file or Verilog instead, and read the written
 * file back into another library to see that a second pass changes nothing. Much of the rest
 * concerns names: open terminals, buses, and names that a netlist cannot hold must get words that
 * short no two nets.
 */
#include "tests/translators/cdl/cdlSupport.h"

#include <chrono>
#include <set>

namespace {

using namespace cdb;
using namespace test;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

struct CdlWriters : DbTest {
    const std::string out = tempPath("out.cdl");
    // The result of the last write or elements call, kept so that a test can look at its messages
    // after checking the lines.
    Outcome outcome;

    static cellView& schematic(const char* cell) { return view(cell, "schematic"); }

    /// A symbol with one string property, unless its value is null.
    static cellView& symbol(const char* cell, const char* name = "", const char* value = nullptr)
    {
        cellView& master = view(cell, "symbol");
        if (value)
            master.dbAddProp(name, value);
        return master;
    }

    static void addPins(cellView& owner, const char* names,
                        db_PinDirection direction = db_PinDirection::Inout)
    {
        // Puts the pin on a net of its own name, so an instance connected to that name is
        // connected to the pin.
        for (const std::string_view name : cppSplit(names))
            owner.dbCreatePin(name, owner.dbCreateNet(name), direction);
    }

    /// `connections` are words of the form PIN=NET.
    static inst& place(const char* parent, const cellView& master, const char* name, const char* connections)
    {
        // The fixed origin shows up in the --xy tests: 2000 and -500 database units are written as
        // 2e-06 and -5e-07, or as 2u and -0.5u with --scale-microns.
        inst& instance = *schematic(parent).dbCreateInst(master.masterName(), {2000, -500}, R0, 1, name);
        // Blanks part the connections and = parts pin from net, so names with either character
        // cannot be given here. Tests of such names pass an empty list and create the pins
        // themselves. Naming a net again joins the existing one.
        for (const std::string_view connection : cppSplit(connections)) {
            const auto sides = cppSplit(connection, "=");
            instance.dbCreateInstPin(schematic(parent).dbCreateNet(sides[1]), sides[0]);
        }
        return instance;
    }

    /// Writes the schematic "top", and returns the statements of the file.
    Strings write(const char* step, const Strings& options = {})
    {
        Strings arguments = {step, out, "--cell", "top", "--view", "schematic"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        outcome = runSteps(arguments);
        return statementsIn(out);
    }

    /// Its element lines only.
    Strings elements(const char* step, const Strings& options = {})
    {
        Strings lines = write(step, options);
        // Drops .SUBCKT, .ENDS and their like, so that a test can list the elements exactly.
        std::erase_if(lines, [](const std::string& line) { return line[0] == '.'; });
        return lines;
    }
};

TEST_F(CdlWriters, TheFileHasHeadersAndWrappedPinLists)
{
    addPins(schematic("top"), "Y", db_PinDirection::Output);
    addPins(schematic("top"), "F", db_PinDirection::Feedthru);
    // 66 letters fill the .SUBCKT line to 78 characters, which pushes B onto a + line. The pin
    // information starts a new *.PININFO line instead.
    const std::string a(66, 'a');
    addPins(schematic("top"), (a + " VDD B").c_str(), db_PinDirection::Input);
    const std::string stars(79, '*');
    // VDD is a global and therefore in neither pin list. In the header the inputs come before the
    // output Y, although Y was created first, while *.PININFO keeps the order of creation.
    const std::string body = stars + "\n\n*.SCALE MICRONS\n.GLOBAL VDD\n\n" + stars +
                             "\n* Library Name: work\n* Cell Name:    top\n* View Name:    schematic\n" +
                             stars + "\n\n.SUBCKT top " + a + "\n+ B Y\n*.PININFO Y:O F " + a +
                             ":I\n*.PININFO B:I\n\n.ENDS\n";
    for (const auto& [step, end] : {std::pair{"write-cdl", ""}, {"write-hnl", "\n.END\n"}}) {
        write(step, {"--globals", "VDD", "--scale-microns"});
        EXPECT_THAT(readFile(out), testing::EndsWith(body + end));
        // The time of writing changes from run to run, so only its shape is checked. The dots
        // after the line breaks stand for the asterisks.
        EXPECT_THAT(readFile(out),
                    testing::ContainsRegex("Top Cell Name: top\n. View Name: schematic\n. Netlist "
                                           "created: [0-9]{2}\\.[A-Z][a-z]{2}\\.[0-9]{4} [0-9:]{8}\n"));
    }
    // An explicit order replaces the pin list: a name that is no pin is reported and skipped, and
    // the input of 66 letters, which is not listed, is left out. Without globals the .SUBCKT line
    // is the first statement.
    EXPECT_EQ(write("write-cdl", {"--pin-order", "Y none B"})[0], ".SUBCKT top Y B");
    EXPECT_THAT(outcome.err, HasSubstr("Pin none not a cellView pin name!"));
}

TEST_F(CdlWriters, TerminalsNeitherShiftNorShort)
{
    // These masters cover the sources of a terminal order. inv has a pinorder, which wins over its
    // pins; plain has just its pins, with the output written last; byProps has no pins, so its
    // properties B and A give the terminals in that order.
    addPins(symbol("r", "type", "res"), "P N");
    addPins(symbol("inv", "type", "sub"), "A VDD Y");
    symbol("inv", "pinorder", "Y VDD A ");
    addPins(symbol("plain", "note", "x"), "Y", db_PinDirection::Output);
    addPins(symbol("plain"), "A VDD");
    symbol("byProps", "B", "").dbAddProp("A", "");

    // The gate is open and unconnected_0 is already the name of a net, so the gate becomes
    // unconnected_1. The count then runs on through the cell: R1 gets 2, Xu2 gets 3 and X4 gets 4.
    place("top", symbol("nch", "type", "mos"), "M1", "B=b S=unconnected_0 D=d");
    place("top", symbol("jf", "type", "fet"), "1", "B=b S=s G=g D=d");
    place("top", symbol("npn", "type", "bjt"), "1", "E=e B=b C=c");
    place("top", symbol("r"), "1", "N=n");
    place("top", symbol("v", "type", "vsrc"), "1", "N=n P=p");
    // The pinorder Y VDD A loses the global VDD, which leaves "y a". The name begins with X
    // already and gets no second one, unlike u2 below.
    place("top", symbol("inv"), "X1", "A=a VDD=VDD Y=y");
    place("top", symbol("inv"), "u2", "A=a");
    place("top", symbol("plain"), "3", "Y=y A=a");
    place("top", symbol("byProps"), "4", "A=a");
    // An instance of type pin marks a port in the drawing and gives no line.
    place("top", symbol("ipin", "type", "pin"), "5", "A=a");
    EXPECT_THAT(elements("write-cdl", {"--globals", "VDD"}),
                ElementsAre("M1 d unconnected_1 unconnected_0 b nch", "J1 d g s jf", "Q1 c b e npn",
                            "R1 unconnected_2 n", "V1 n p v", "X1 y a inv", "Xu2 unconnected_3 a inv",
                            "X3 a y plain", "X4 unconnected_4 a byProps"));
}

TEST_F(CdlWriters, ValuesFollowTheirTypesAndTheOptions)
{
    symbol("r", "modelName", "rpoly");
    inst& resistor = place("top", symbol("r", "type", "res"), "1", "P=a N=b");
    // Integers, reals and text are mixed on purpose, because options treat them differently:
    // scaling to microns changes numbers such as W, but leaves the text 2n as it is. The
    // lower-case r must still be found as the value of the resistor.
    for (const dbProp& property : {dbProp{"r", 1000},
                                   {"W", 1e-6},
                                   {"L", std::string("2n")},
                                   {"m", 2},
                                   {"area", 3e-12},
                                   {"ps", 1},
                                   {"other", 1.0}})
        resistor.dbAddProp(property);
    cellView& variant = symbol("cap$1", "type", "cap");
    // The variant is named cap$1, but with --cap-model the line must carry cmim, the name of the
    // pcell it was made from. Its value C stands on the master, since the instance has none.
    variant.pcell = {.isSubMaster = true, .name = "cmim"};
    variant.dbAddProp("C", "1p");
    place("top", variant, "1", "P=a N=b").dbAddProp("w", 1.0);

    // With --scale-microns a length is multiplied by 1e6 and an area by 1e12: W=1e-6 becomes 1,
    // area=3e-12 becomes 3 and ps=1 becomes 1e+06. --res-property makes "other" the value, so r is
    // then written as an ordinary parameter. With --bare-values, the area and the position are
    // left out even though --xy is given.
    const std::pair<Strings, Strings> cases[] = {
        {{}, {"R1 a b R=1000 W=1e-06 L=2n m=2 area=3e-12 ps=1 other=1", "C1 a b C=1p"}},
        {{"--bare-values", "--xy"}, {"R1 a b 1000 W=1e-06 L=2n m=2 ps=1 other=1", "C1 a b 1p"}},
        {{"--res-model", "--cap-model", "--xy"},
         {"R1 a b rpoly W=1e-06 L=2n m=2 area=3e-12 ps=1 other=1 $X=2e-06 $Y=-5e-07",
          "C1 a b cmim $X=2e-06 $Y=-5e-07"}},
        {{"--scale-microns", "--xy", "--res-property", "other", "--cap-property", "none"},
         {"R1 a b R=1 W=1 L=2n m=2 area=3 ps=1e+06 r=1000 $X=2u $Y=-0.5u", "C1 a b C=1p $X=2u $Y=-0.5u"}},
    };
    for (const auto& [options, lines] : cases)
        EXPECT_EQ(elements("write-cdl", options), lines);
}

TEST_F(CdlWriters, WhatIsReadIsWrittenBackUnchanged)
{
    // The input is not yet in the writer's own form: nfin stands before w and l, and values have
    // suffixes. The first pass may reorder and convert these; the passes after it must change
    // nothing.
    const std::string netlist =
        writeFile("in.cdl", ".subckt cell a b c\n*.PININFO a:I b:O c:B\n"
                            "MM4 b a c c nch nfin=3 w=1u l=0.18u\nm5 b a c c pch w=2u\n"
                            "R1 a b 10\nRx a b rpoly\nC1 a b 1p\nD1 a b dn area=1p\n"
                            "Q1 a b c npn\n.ends\n");
    const std::string again = tempPath("again.cdl");
    const std::string last = tempPath("last.cdl");
    // Three libraries keep the passes apart, so that each read starts from the file written just
    // before it.
    ASSERT_THAT(runSteps({"read-cdl", netlist, "write-cdl", out,   "--cell", "cell", "library", "second",
                          "read-cdl", out,     "write-cdl", again, "--cell", "cell", "library", "third",
                          "read-cdl", again,   "write-cdl", last,  "--cell", "cell"}),
                Succeeds());
    EXPECT_THAT(statementsIn(out),
                testing::IsSupersetOf({"MM4 b a c c nch w=1e-06 l=1.8e-07 nfin=3", "m5 b a c c pch w=2e-06",
                                       "R1 a b R=10", "Rx a b rpoly", "C1 a b C=1e-12",
                                       "D1 a b dn area=1e-12", "Q1 a b c npn"}));
    // The files differ in their time stamps, so these are removed before the comparison.
    EXPECT_EQ(withoutStamps(again), withoutStamps(out));
    EXPECT_EQ(withoutStamps(last), withoutStamps(out));
}

TEST_F(CdlWriters, ParametersWithBlanksAreWrittenSoThatTheyReadBack)
{
    // As a schematic of a PCB tool carries them on every part.
    addPins(schematic("top"), "Y", db_PinDirection::Output);
    // R has no type, so it is written as a call with an X, and its pins 1 and 2 are the nodes.
    addPins(symbol("R"), "1 2");
    inst& resistor = place("top", symbol("R"), "r1", "1=PSON* 2=Y");
    resistor.dbAddProp("Source Library", "C:\\PROGRAM FILES\\LIB.OLB");
    // The semicolon is replaced, the percent sign stays. In a name, = is replaced as well, since
    // it would otherwise end the name early: a=b becomes a_b.
    resistor.dbAddProp("Value", "10k;1%");
    resistor.dbAddProp("a=b", 2);
    place("top", symbol("R"), "r2", "1=Y 2=PSON*").dbAddProp("Source Library", "D:\\LIB 2");
    const Strings lines = {"Xr1 PSON* Y R Source_Library=C:\\PROGRAM_FILES\\LIB.OLB Value=10k_1% a_b=2",
                           "Xr2 Y PSON* R Source_Library=D:\\LIB_2"};
    EXPECT_THAT(elements("write-cdl"), testing::UnorderedElementsAreArray(lines));
    EXPECT_THAT(outcome.err,
                HasSubstr("Parameter Source Library=C:\\PROGRAM FILES\\LIB.OLB in cell top is written "
                          "as Source_Library=C:\\PROGRAM_FILES\\LIB.OLB\n"));
    // The change of a parameter's name is reported for r1 and not again for r2, whose value starts
    // with D:, so a cell with many parts does not repeat the message.
    EXPECT_THAT(outcome.err, Not(HasSubstr("D:")));

    const std::string again = tempPath("again.cdl");
    // The written words must come through a read as they are; had a blank remained, the reader
    // would split the value.
    ASSERT_THAT(runSteps({"library", "second", "read-cdl", out, "write-cdl", again, "--cell", "top"}),
                Succeeds());
    EXPECT_EQ(statementsIn(again), statementsIn(out));
    EXPECT_THAT(sameCircuit(out, again, "top"), testing::StartsWith("same"));
}

TEST_F(CdlWriters, ACallOfALefMacroHasThePinsOfItsLibrarysNetlistOrElseOfItsLef)
{
    // The pins are in the order A ZN VDD VSS, which the calls follow when no netlist of the cell
    // exists. The Verilog connects just A and ZN, so the supplies have to come from the pins of
    // the macro.
    const std::string lef = writeFile(
        "cells.lef", "VERSION 5.8 ;\nLAYER m1 TYPE ROUTING ; DIRECTION HORIZONTAL ; WIDTH 0.1 ; END m1\n"
                     "MACRO INV_X1 SIZE 1 BY 1 ;\n"
                     "  PIN A DIRECTION INPUT ; PORT LAYER m1 ; RECT 0 0 0.1 0.1 ; END END A\n"
                     "  PIN ZN DIRECTION OUTPUT ; PORT LAYER m1 ; RECT 0 0 0.1 0.1 ; END END ZN\n"
                     "  PIN VDD USE POWER ; PORT LAYER m1 ; RECT 0 0 0.1 0.1 ; END END VDD\n"
                     "  PIN VSS USE GROUND ; PORT LAYER m1 ; RECT 0 0 0.1 0.1 ; END END VSS\n"
                     "END INV_X1\nEND LIBRARY\n");
    const std::string netlist =
        writeFile("top.v", "module top(a, y); input a; output y;\n"
                           "INV_X1 u1(.A(a), .ZN(n1)), u2(.A(n1), .ZN(y));\nendmodule\n");
    const auto library = [](const char* pins) {
        return cppFormat(
            ".SUBCKT INV_X1 %s\nMP ZN A VDD VDD pch w=1u l=1u\nMN ZN A VSS VSS nch w=1u l=1u\n.ENDS\n", pins);
    };
    const std::string drawn = writeFile(
        "drawn.cdl", ".subckt top a VDD VSS y\nMP1 m a VDD VDD pch w=1u l=1u\nMN1 m a VSS VSS nch w=1u l=1u\n"
                     "MP2 y m VDD VDD pch w=1u l=1u\nMN2 y m VSS VSS nch w=1u l=1u\n.ends\n");

    // The second case lists the pins in another order than the LEF, which shows which of the two
    // the call follows. The case without a netlist comes first, because cells stay in the library
    // between the runs of a test.
    const struct {
        const char* libraryPins;
        const char* call;
    } cases[] = {
        {nullptr, "Xu1 a n1 VDD VSS INV_X1"},
        {"VSS ZN VDD A", "Xu1 VSS n1 VDD a INV_X1"},
    };
    for (const auto& c : cases) {
        Strings steps = {"read-lef", lef};
        if (c.libraryPins)
            steps.insert(steps.end(), {"read-cdl", writeFile("cells.cdl", library(c.libraryPins))});
        steps.insert(steps.end(),
                     {"read-verilog", netlist, "write-cdl", out, "--cell", "top", "--view", "verilog"});
        const Outcome outcome = runSteps(steps);
        ASSERT_THAT(outcome, Succeeds());
        EXPECT_THAT(statementsIn(out), testing::Contains(c.call));
        const std::string warning =
            "Cell INV_X1 has no netlist; its calls list its pins in the order of its abstract view\n";
        const size_t first = outcome.err.find(warning);
        // The warning must appear exactly when no netlist was read. The next check finds the same
        // place from both ends, so two instances of the cell give one warning; it also holds when
        // there is none.
        EXPECT_EQ(first == std::string::npos, c.libraryPins != nullptr) << outcome.err;
        EXPECT_EQ(outcome.err.rfind(warning), first) << outcome.err;

        // The definition put before the written file must list its pins in the order the calls
        // use, or the two inverters would be wired wrongly and the four transistors would not
        // match.
        const std::string cell = library(c.libraryPins ? c.libraryPins : "A ZN VDD VSS");
        EXPECT_EQ(compareNetlists(drawn, writeFile("written.cdl", cell + readFile(out)), "top"), "same 4");
    }
}

TEST_F(CdlWriters, AnElementHasOnePositionTheOneThatItWasGiven)
{
    // MM1 has both coordinates in the netlist, MM2 one of them and MM3 none.
    const std::string netlist = writeFile(
        "in.cdl", ".subckt cell d g s\nMM1 d g s s nch w=1u $X=-2370 $Y=8060 $D=8\nMM2 d g s s nch $y=7\n"
                  "MM3 d g s s nch\n.ends\n");
    // Without --xy the given $ parameters are repeated as they stand. With it, a given coordinate
    // wins and a missing one comes from the placement. The reader puts instances 5000 units apart,
    // so MM3, the third, is at 2 * 5000 = 10000 units, written as 1e-05 or 10u. Given coordinates
    // are not scaled and get no unit.
    const std::pair<Strings, Strings> cases[] = {
        {{}, {"MM1 d g s s nch w=1e-06 $X=-2370 $Y=8060 $D=8", "MM2 d g s s nch $y=7", "MM3 d g s s nch"}},
        {{"--xy"},
         {"MM1 d g s s nch w=1e-06 $D=8 $X=-2370 $Y=8060", "MM2 d g s s nch $X=0 $Y=7",
          "MM3 d g s s nch $X=0 $Y=1e-05"}},
        {{"--xy", "--scale-microns"},
         {"MM1 d g s s nch w=1 $D=8 $X=-2370 $Y=8060", "MM2 d g s s nch $X=0u $Y=7",
          "MM3 d g s s nch $X=0u $Y=10u"}},
    };
    for (const auto& [options, lines] : cases) {
        Strings arguments = {"read-cdl", netlist, "write-cdl", out, "--cell", "cell"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        ASSERT_THAT(runSteps(arguments), Succeeds());
        Strings written = statementsIn(out);
        std::erase_if(written, [](const std::string& line) { return line[0] == '.'; });
        EXPECT_EQ(written, lines);
    }
}

TEST_F(CdlWriters, EveryLineIsWrittenWithItsOwnLetterAndACallOfWhatNoFileDefinesStays)
{
    // pfet and npn are the models of devices, other is a subcircuit, and kit is defined nowhere.
    const std::string netlist =
        writeFile("in.cdl", ".subckt other a b c d\nM1 a b c d pfet w=1u\nQ1 a b c npn\n"
                            ".ends\n.subckt cell A Z vdd gnd\n"
                            "Xp Z A vdd vdd pfet m=1 w=1.12u\nXq Z A gnd npn\n"
                            "Mn Z A gnd gnd other w=1u\nX0 Z A / kit W=0.21u\nX1 A kit\n.ends\n");
    // The slash before kit is gone and values are converted, but letters, nodes and parameters
    // stay. X0 and X1 call kit with two nodes and with one, and both calls keep their own count.
    const Strings lines = {"Xp Z A vdd vdd pfet m=1 w=1.12e-06", "Xq Z A gnd npn",
                           "Mn Z A gnd gnd other w=1e-06", "X0 Z A kit W=2.1e-07", "X1 A kit"};
    const std::string again = tempPath("again.cdl");
    const std::string hnl = tempPath("out.hnl");
    // The cells came from a netlist and have no schematic, so write-hnl must be told to switch to
    // and stop at the view "netlist". The second read goes into the library "again", where other
    // is not defined either.
    ASSERT_THAT(runSteps({"read-cdl",       netlist,   "write-cdl",    out,       "--cell",  "cell",
                          "write-hnl",      hnl,       "--cell",       "cell",    "--view",  "netlist",
                          "--switch-views", "netlist", "--stop-views", "netlist", "library", "again",
                          "read-cdl",       out,       "write-cdl",    again,     "--cell",  "cell"}),
                Succeeds());
    for (const std::string& file : {out, again}) {
        Strings written = statementsIn(file);
        std::erase_if(written, [](const std::string& line) { return line[0] == '.'; });
        EXPECT_EQ(written, lines) << file;
    }
    // write-hnl gives the same letters and nodes here, without the parameters.
    EXPECT_THAT(statementsIn(hnl), testing::IsSupersetOf({"Xp Z A vdd vdd pfet", "Mn Z A gnd gnd other",
                                                          "X0 Z A kit", "X1 A kit"}));
    EXPECT_THAT(sameCircuit(netlist, out, "cell"), testing::StartsWith("same"));
}

TEST_F(CdlWriters, ParasiticsAreLumpedAndThresholded)
{
    cellView& pcap = symbol("pcap", "type", "pcap");
    pcap.dbAddProp("NLPDeviceFormat", "[@instName] [|P] [|N] [@C]");
    // C1 and C2 lie between the same two nets in opposite directions, so lumping must add them:
    // 1.0 and the text 2000m, which is 2, make 3. C3 has an integer value, and C4 has both ends on
    // one net.
    place("top", pcap, "C1", "P=vdd N=out").dbAddProp("C", 1.0);
    place("top", pcap, "C2", "P=out N=vdd").dbAddProp("C", "2000m");
    place("top", pcap, "C3", "P=a N=b").dbAddProp("C", 2);
    place("top", pcap, "C4", "P=a N=a").dbAddProp("C", 9.0);

    // Lumping drops C4, since it joins a net to itself. At a threshold of 2, the lumped sum of 2
    // goes and CP1 keeps its number, while without lumping single capacitors of 2 stay and just C1
    // goes.
    const std::pair<Strings, Strings> cases[] = {
        {{"--lump-pcaps"}, {"CP0 a b C=2", "CP1 out vdd C=3"}},
        {{"--lump-pcaps", "--cap-threshold", "2"}, {"CP1 out vdd C=3"}},
        {{"--cap-threshold", "2"}, {"C2 out vdd 2000m", "C3 a b 2", "C4 a a 9"}},
    };
    for (const auto& [options, lines] : cases) {
        EXPECT_EQ(elements("write-cdl", options), lines);
        EXPECT_EQ(elements("write-hnl", options), lines);
    }
}

TEST_F(CdlWriters, AnIteratedInstanceGivesALinePerBitAndItsBusOneSpelling)
{
    symbol("r", "NLPDeviceFormat", "unused");
    // The range 4 to 0 in steps of 2 gives the bits 4, 2 and 0, and P takes the matching bit of d.
    // N is on the single bit e<1>, which the three copies share. The blanks and the tab at the end
    // of the format must not reach the file.
    place("top", symbol("r", "spice", "R[@instName] [|P:%] [|N:%] \t "), "<4:0:2>", "P=d<4:0:2> N=e<1>");
    // This instance is not iterated, yet its d<2> must be written d[2] like the bit of the bus
    // above, or the two would become different nets.
    place("top", symbol("r"), "1", "P=d<2> N=n");
    // Net n carries a pin with another name, and the line must show the pin's name, out.
    schematic("top").dbCreatePin("out", schematic("top").dbCreateNet("n"), db_PinDirection::Output);
    for (const char* step : {"write-cdl", "write-hnl"}) {
        // The format comes from the property "spice", so the text "unused" must not appear. The
        // bus characters apply to d and the instance, while e<1> keeps its own.
        EXPECT_THAT(elements(step, {"--format-properties", "spice", "--bus-open", "[", "--bus-close", "]"}),
                    ElementsAre("R[4] d[4] e<1>", "R[2] d[2] e<1>", "R[0] d[0] e<1>", "R1 d[2] out"));
    }
}

TEST_F(CdlWriters, EachBitOfAnIteratedInstanceHasItsOwnName)
{
    symbol("inv", "NLPDeviceFormat", "X[@instName] [|A] [|Y] inv");
    // A step of 0 counts as 1, so F6<0:3:0> gives the bits 0, 1, 2 and 3. G runs downwards from 2
    // to 1. Their nets are single, so the copies share them.
    for (const char* name : {"F6<0:3:0>", "G<2:1:1>"})
        place("top", symbol("inv"), name, "A=a Y=y");
    // Terminal A has four bits for four copies and is split. Terminal Y is on a bus of two, which
    // cannot be shared out, so the copies get the whole name c<0:1> and the mismatch is reported.
    place("top", symbol("inv"), "H<0:3>", "A=b<0:3> Y=c<0:1>");
    const Strings expected = {"XF6<0> a y inv",        "XF6<1> a y inv",        "XF6<2> a y inv",
                              "XF6<3> a y inv",        "XG<2> a y inv",         "XG<1> a y inv",
                              "XH<0> b<0> c<0:1> inv", "XH<1> b<1> c<0:1> inv", "XH<2> b<2> c<0:1> inv",
                              "XH<3> b<3> c<0:1> inv"};
    for (const char* step : {"write-cdl", "write-hnl"}) {
        EXPECT_EQ(elements(step), expected) << step;
        EXPECT_THAT(outcome.err,
                    HasSubstr("Terminal Y of instance H<0:3> is on the bus c<0:1>, whose bits are not "
                              "those of the instance; each copy joins them all\n"));
    }
}

TEST_F(CdlWriters, ThreeLevelsOfSchematicsAreTheCircuitThatWasDrawn)
{
    for (const char* model : {"nch", "pch"})
        symbol(model, "NLPDeviceFormat", "[@instName] [|D:%] [|G:%] [|S:%] [|B:%] [@cellName] w=[@w] l=0.1u");
    symbol("nch", "w", "1u");
    addPins(schematic("inv"), "A Y");
    place("inv", symbol("nch"), "MN", "D=Y G=A S=VSS B=VSS");
    place("inv", symbol("pch"), "MP", "D=Y G=A S=VDD B=VDD").dbAddProp("w", 2e-6);
    place("inv", symbol("ipin", "type", "pin"), "pin", "P=A");
    // The format names Y before A, and the .SUBCKT line of inv must follow it, although the pins
    // were created as A Y. Calls and definition would otherwise disagree.
    symbol("inv", "NLPDeviceFormat", "X[@instName] [|Y:0] [|A:0] inv");

    addPins(schematic("pair"), "o<1:0>", db_PinDirection::Output);
    addPins(schematic("pair"), "i<1:0> VDD", db_PinDirection::Input);
    // One inverter for each bit, with bit 1 of i driving bit 1 of o and bit 0 driving bit 0.
    place("pair", symbol("inv"), "I<1:0>", "A=i<1:0> Y=o<1:0>");

    addPins(schematic("top"), "a b y");
    // A special net becomes a global without being named in an option, so VSS inside inv is the
    // same net as here.
    schematic("top").dbCreateNet("VSS")->setSpecial(true);
    // The bus is crossed: o<1> is m<0> and o<0> is m<1>. Instance 2 reads m<0>, so y depends on
    // i<1>, which is b. In the drawn netlist this is the path b, q, y.
    place("top", symbol("pair"), "X1", "o<1:0>=m<0:1> VDD=VDD i<0>=a i<1>=b");
    place("top", symbol("inv"), "2", "A=m<0> Y=y");

    EXPECT_THAT(
        write("write-hnl", {"--globals", "VDD"}),
        testing::IsSupersetOf({".GLOBAL VSS", ".SUBCKT pair i<1> i<0> o<1> o<0>", ".SUBCKT inv Y A"}));
    EXPECT_THAT(outcome, Succeeds());
    // pair has no format and its call falls back on the pins, with a message but without failing
    // the step.
    EXPECT_THAT(outcome.err, HasSubstr("No NLPDeviceFormat property found for instance X1, master pair!"));
    const std::string drawn =
        writeFile("drawn.cdl", ".global VDD VSS\n.subckt not i o\n"
                               "M1 o i VSS VSS nch w=1u l=0.1u\n"
                               "M2 o i VDD VDD pch w=2u l=0.1u\n.ends\n"
                               ".subckt top a b y\nX1 a p not\nX2 b q not\nX3 q y not\n.ends\n");
    // Three inverters of two transistors make 6. A bus bit that was crossed wrongly would lead y
    // back to a instead of b.
    EXPECT_EQ(compareNetlists(drawn, out, "top"), "same 6");
}

TEST_F(CdlWriters, NamesThatCdlCannotCarryAreWrittenAsOneWordEach)
{
    symbol("cap", "NLPDeviceFormat", "C[@instName] [|P] [|N] 1p");
    symbol("CAPACITOR NON POL", "NLPDeviceFormat", "X[@instName] [|P] [|N] [@cellName]");
    addPins(schematic("CAPACITOR NON POL"), "P N");
    place("CAPACITOR NON POL", symbol("cap"), "1", "P=P N=N");
    addPins(schematic("top"), "a b");
    // Connects the pins directly, because place would cut "net with blank" at its blanks.
    const auto call = [](const char* name, const char* plus, const char* minus) {
        inst& instance = place("top", symbol("CAPACITOR NON POL"), name, "");
        instance.dbCreateInstPin(schematic("top").dbCreateNet(plus), "P");
        instance.dbCreateInstPin(schematic("top").dbCreateNet(minus), "N");
    };
    // "C 1" would become C_1 and "net with blank" net_with_blank, but both words are taken by the
    // names in the third call. The changed names therefore get a _1, while C=2; becomes C_2_ with
    // no clash.
    call("C 1", "a", "net with blank");
    call("C=2;", "net with blank", "b");
    call("C_1", "net_with_blank", "b");

    EXPECT_THAT(write("write-hnl"), testing::IsSupersetOf({".SUBCKT CAPACITOR_NON_POL P N",
                                                           "XC_1_1 a net_with_blank_1 CAPACITOR_NON_POL",
                                                           "XC_2_ net_with_blank_1 b CAPACITOR_NON_POL"}));
    EXPECT_THAT(outcome.err,
                AllOf(HasSubstr("Cell CAPACITOR NON POL is written as CAPACITOR_NON_POL\n"),
                      HasSubstr("Net net with blank of cell top is written as net_with_blank_1\n"),
                      HasSubstr("Instance C=2; of cell top is written as C_2_\n")));
    // m is the net with blanks and x the one with underscores. If both were written as one word,
    // the third capacitor would join m, and the comparison would fail.
    const std::string drawn =
        writeFile("drawn.cdl", ".subckt cap p n\nC1 p n 1p\n.ends\n"
                               ".subckt top a b\nX1 a m cap\nX2 m b cap\nX3 x b cap\n.ends\n");
    EXPECT_EQ(compareNetlists(drawn, out, "top"), "same 3");
}

TEST_F(CdlWriters, TwoCellsAreNeverWrittenUnderOneName)
{
    // Both clean to a_, which is also the name of a cell of another library.
    for (const char* cell : {"a=", "a;"}) {
        symbol(cell, "NLPDeviceFormat", "X[@instName] [|A] [@cellName]");
        addPins(schematic(cell), "A");
    }
    place("top", symbol("a="), "i1", "A=x");
    place("top", symbol("a;"), "i2", "A=y");
    place("top", symbol("a;"), "i3", "A=z");
    // The name a_ belongs to a cell of another library, so neither of the two cells may take it;
    // they become a__1 and a__2.
    db::createLib("other")->dbOpenCellView("a_", "symbol", 'w');

    // i2 and i3 are both instances of a; and must get the same name, so a name is chosen for a
    // cell and not for a call.
    const Strings calls = {"Xi1 x a__1", "Xi2 y a__2", "Xi3 z a__2"};
    EXPECT_THAT(elements("write-cdl"), testing::UnorderedElementsAreArray(calls));
    EXPECT_THAT(write("write-hnl"), testing::IsSupersetOf({".SUBCKT a__1 A", ".SUBCKT a__2 A"}));
    EXPECT_THAT(elements("write-hnl"), testing::UnorderedElementsAreArray(calls));

    // The same, as modules.
    const std::string cells =
        writeFile("cells.cdl", ".subckt INV A Y VDD VSS\nM1 Y A VSS VSS n\n.ends\n.subckt BUF A Y VDD "
                               "VSS\nM1 Y A VSS VSS n\n.ends\n");
    // An escaped Verilog name ends at a blank, hence the blanks before the parentheses. One module
    // holds an INV and the other a BUF, and their outputs have different names.
    const std::string modules =
        writeFile("modules.v", "module \\a= (a, z); input a; output z; INV u(.A(a), .Y(z)); endmodule\n"
                               "module \\a; (a, y); input a; output y; BUF u(.A(a), .Y(y)); endmodule\n"
                               "module top(a, y, z); input a; output y, z;\n"
                               "\\a=  i1(.a(a), .z(z)); \\a;  i2(.a(a), .y(y)); endmodule\n");
    ASSERT_THAT(runSteps({"library", "modules", "read-cdl", cells, "read-verilog", modules, "write-cdl", out,
                          "--cell", "top", "--view", "verilog"}),
                Succeeds());
    // VDD and VSS are not ports of the modules. They come from the supply pins of INV and BUF,
    // which the modules leave unconnected.
    EXPECT_THAT(statementsIn(out), testing::IsSupersetOf({"Xi1 a VDD VSS z a__1", "Xi2 a VDD VSS y a__2"}));
}

TEST_F(CdlWriters, AnOpenTerminalGetsANetThatNoOtherHas)
{
    symbol("inv", "NLPDeviceFormat", "X[@instName] [|A] [|Y] [@cellName]");
    addPins(schematic("inv"), "A Y");
    addPins(symbol("buf"), "A Y");
    // The output of u1 is called as the open input of u2 would be, and a pin as the output of u3 would be.
    cellView& top = schematic("top");
    // With a format, an open terminal is named after its instance and terminal. Here
    // unconnected_u2_A is already a net, so u2 gets unconnected_u2_A_1; otherwise u1 would drive
    // the open input.
    place("top", symbol("inv"), "u1", "A=a Y=unconnected_u2_A");
    place("top", symbol("inv"), "u2", "Y=y");
    place("top", symbol("inv"), "u3", "A=b");
    // The pin is on net c, but the net is written under the pin's name, so pin names count as
    // taken too.
    top.dbCreatePin("unconnected_u3_Y", top.dbCreateNet("c"), db_PinDirection::Output);
    // Without a format, they are numbered past the names of nets and pins.
    top.dbCreatePin("unconnected_0", top.dbCreateNet("d"), db_PinDirection::Input);
    // 0 is taken by the pin and 1 by this net, so the open input of u4 gets 2 and the open output
    // of u5 gets 3.
    place("top", symbol("buf"), "u4", "Y=unconnected_1");
    place("top", symbol("buf"), "u5", "A=e");

    const Strings lines = {"Xu1 a unconnected_u2_A inv", "Xu2 unconnected_u2_A_1 y inv",
                           "Xu3 b unconnected_u3_Y_1 inv", "Xu4 unconnected_2 unconnected_1 buf",
                           "Xu5 e unconnected_3 buf"};
    EXPECT_THAT(elements("write-cdl"), testing::UnorderedElementsAreArray(lines));
    // Just the three instances with a format are compared here, since buf has none.
    EXPECT_THAT(elements("write-hnl"), testing::IsSupersetOf(std::span(lines).first(3)));
}

TEST_F(CdlWriters, NamesAreMadeInLinearTime)
{
    // 20,000 names that clean to one word each; each once took as many tries as there were before it.
    symbol("inv", "NLPDeviceFormat", "X[@instName] [|A] [@cellName]");
    addPins(schematic("inv"), "A");
    for (int number = 0; number < 20000; ++number) {
        std::string name = "n";
        // Spells the number in 15 binary digits, with = for 1 and ; for 0. 15 digits give 32768
        // different names, enough for 20000, and after cleaning they all read as n and 15
        // underscores.
        for (int bit = 14; bit >= 0; --bit)
            name += (number >> bit) & 1 ? '=' : ';';
        place("top", symbol("inv"), name.c_str(), "")
            .dbCreateInstPin(schematic("top").dbCreateNet(name), "A");
    }
    for (const char* step : {"write-cdl", "write-hnl"}) {
        // The clock covers the step and the reading of its file, not the building of the
        // schematic. The limit is wide, so that it catches growth with the square of the count
        // rather than a slow machine.
        const auto start = std::chrono::steady_clock::now();
        Strings lines = elements(step);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << step;
        std::erase_if(lines, [](const std::string& line) { return !line.starts_with("Xn"); });
        std::set<std::string> names;
        std::set<std::string> nets;
        for (const std::string& line : lines) {
            const auto words = cppSplit(line);
            // Copies the words into the sets, as a name that was given twice would make a set
            // smaller than 20000.
            names.emplace(words[0]);
            nets.emplace(words[1]);
        }
        EXPECT_EQ(names.size(), 20000u) << step;
        EXPECT_EQ(nets.size(), 20000u) << step;
    }
}

TEST_F(CdlWriters, TheWalkFollowsTheViewListsAndDefinesACellOnce)
{
    addPins(schematic("a"), "P");
    addPins(view("a", "extracted"), "E");
    symbol("a", "defaultParams", "w=1");
    // a contains top, and top contains a, which closes a loop that the walk has to break.
    place("a", symbol("top", "NLPDeviceFormat", "X[@instName] top"), "up", "");
    place("top", symbol("a", "NLPDeviceFormat", "X[@instName] a"), "1", "");
    // Places the extracted view of a, so that two different views of one cell are met as masters.
    place("top", view("a", "extracted"), "X2", "");

    // Both masters lead to the schematic of a, which is defined once, with the default parameters
    // of its symbol. X2 has nothing on P and gets a net of its own. top has no pins here, so its
    // lines stand outside a .SUBCKT.
    EXPECT_THAT(write("write-hnl", {"--no-end"}),
                ElementsAre(".SUBCKT a P w=1", "Xup top", ".ENDS", "X1 a", "X2 unconnected_X2_P a"));
    EXPECT_THAT(outcome.err, HasSubstr("Cell top contains itself"));
    // The list of switch views decides which view defines a cell: from the extracted one, a has
    // the pin E instead of P.
    EXPECT_EQ(write("write-hnl", {"--switch-views", "extracted", "--stop-views", "extracted"})[0],
              ".SUBCKT a E");

    // No view is given here, and the schematic must be the default.
    EXPECT_THAT(runSteps({"write-hnl", out, "--cell", "top"}), Succeeds());
    EXPECT_THAT(readFile(out), HasSubstr("* View Name: schematic\n"));

    write("write-hnl", {"--switch-views", "none", "--stop-views", "none"});
    EXPECT_THAT(outcome.err, HasSubstr("No valid switch view found for instance 1,"));
    // bare is placed through its schematic and has no symbol, so there is no view to stop at.
    // Instance 1 has one and must not be reported.
    place("top", schematic("bare"), "3", "");
    write("write-hnl");
    EXPECT_THAT(outcome.err, HasSubstr("Can't find a stop view for instance 3,"));
    EXPECT_THAT(outcome.err, Not(HasSubstr("stop view for instance 1,")));
}

TEST_F(CdlWriters, UnboundInstancesAndFailedWritesAreErrors)
{
    // Creates the cell first, so that there is a schematic to write.
    schematic("top");
    for (const char* step : {"write-cdl", "write-hnl"}) {
        // /dev/full opens but refuses the data, and the other path lies in a directory that does
        // not exist. The first kind of failure shows up when the text is written out, not when the
        // file is opened, so the result of writing has to be checked too.
        for (const std::string& path : {std::string("/dev/full"), tempPath("none/out.cdl")})
            EXPECT_THAT(runSteps({step, path, "--view", "schematic"}), ExitsWith(1)) << step << path;
    }
    // No cell "gone" exists in the library, so the instance has no master to take terminals from.
    // The two writers report this in different words, one with the name of the cell and the other
    // with that of the instance.
    schematic("top").dbCreateInst({"work", "gone", "symbol"}, {}, R0, 1, "I1");
    write("write-cdl");
    EXPECT_THAT(outcome.err, HasSubstr("Instance gone is unbound!"));
    write("write-hnl");
    EXPECT_THAT(outcome.err, HasSubstr("Inst master unbound for inst I1!"));
}

} // namespace
