/*
 * Writes cells as Verilog and checks the result in three ways: as exact text, as the same circuit
 * according to yosys, and as a file that reads back and is written again unchanged. Cells are
 * either built by hand with addPin() and addInst(), for names and buses that a schematic can hold,
 * or read from a netlist. The text checks matter beside the circuit checks, because a vector split
 * into bits would still be the same circuit. Later tests run the same path on real netlists, with
 * and without flattening.
 */
#include "tests/translators/verilog/verilogTest.h"
#include "translators/verilog/io_VerilogOut.h"

namespace {

using namespace cdb;
using namespace test;
using enum db_PinDirection;
using testing::AllOf;
using testing::HasSubstr;

struct VerilogOut : VerilogTest {
    // Pin and net share a name unless `net` is given, so a port can be made to lie on a net that
    // is called otherwise.
    static void addPin(cellView& view, const char* name, db_PinDirection direction, const char* net = nullptr)
    {
        view.dbCreatePin(name, view.dbCreateNet(net ? net : name), direction);
    }

    // Names follow the schematic style, so an instance, a terminal or a net may stand for several,
    // as in u<0:3>. A net that is not there yet is made on the way, which later lines of a test
    // rely on.
    static inst& addInst(cellView& view, const char* name, cellView& master,
                         const std::vector<std::pair<const char*, const char*>>& connections = {})
    {
        inst& instance = *view.dbCreateInst(master.masterName(), {}, R0, 1, name);
        for (const auto& [terminal, net] : connections)
            instance.dbCreateInstPin(view.dbCreateNet(net), terminal);
        return instance;
    }

    /// What is written after the three lines of the header.
    std::string written(cellView& top, bool topOnly = false, const char* switchViews = nullptr)
    {
        // The writer is a temporary and is gone at the end of this statement, before the file is
        // read.
        io_VerilogOut(out.c_str(), topOnly, switchViews, nullptr).writeVerilog(&top);
        const std::string text = readFile(out);
        // Searching from the line break skips the word in the header. If no module was written,
        // npos + 1 is 0 and the whole text comes back, which makes a failure readable.
        return text.substr(text.find("\nmodule") + 1);
    }

    const std::string out = tempPath("out.v");
    // The base class has read the LEF by the time this member is set.
    cellView& inverter = view("INV", "abstract");
};

TEST_F(VerilogOut, FormatOfAModule)
{
    cellView& top = view("top", "schematic");
    // A<7:0> is a single pin and stays a vector. B<0> and B<1> are two pins and become two scalars
    // with names of their own.
    addPin(top, "A<7:0>", Input);
    addPin(top, "B<0>", Input);
    addPin(top, "B<1>", Input);
    addPin(top, "a/b", Output);
    addPin(top, "vdd!", Inout);
    // As a port, vdd! is declared inout in spite of its use, while gnd!, which has no pin, becomes
    // a supply0.
    top.dbFindNetByName("vdd!")->setUse(SignalUse::Power);
    // This bus has the bits of the two B pins, so the expected text declares it as a wire and
    // joins it to the ports by an assign.
    top.dbCreateNet("B<1:0>");
    addInst(top, "u<0:3>", inverter, {{"VDD", "vdd!"}, {"VSS", "gnd!"}, {"A", "A<5:2>"}, {"Y", "a/b"}});
    // The net came into being with the instance above, so its use cannot be set any earlier.
    top.dbFindNetByName("gnd!")->setUse(SignalUse::Ground);
    addInst(top, "1st", inverter, {{"A", "B<1>"}, {"Y", "A<3>"}});
    // Neither this cell, placed as "Dist", nor the drawn pin below is part of the circuit, and the
    // expected text has no trace of them.
    addInst(top, "filler", inverter).setPlacementSource(PlacementSource::Dist);
    view("ipin", "symbol").dbAddProp("type", "pin");
    addInst(top, "drawnPin", view("ipin", "symbol"));
    EXPECT_EQ(written(top),
              "module top ( A, B_0_, B_1_, \\a/b , \\vdd!  );\n\n"
              "input [7:0] A;\ninput B_0_;\ninput B_1_;\noutput \\a/b ;\ninout \\vdd! ;\nsupply0 \\gnd! ;\n"
              "wire [1:0] B;\nassign B={ B_1_, B_0_ } ;\n\n"
              "INV u [0:3]\n(\n  .VDD( \\vdd! ),\n  .VSS( \\gnd! ),\n  .A( A[5:2] ),\n  .Y( \\a/b )\n);\n"
              "INV \\1st \n(\n  .A( B_1_ ),\n  .Y( A[3] )\n);\n"
              "endmodule\n\n");
}

TEST_F(VerilogOut, BusesOfASchematicKeepEveryBitInPlace)
{
    cellView& sub = view("sub", "schematic");
    addPin(sub, "D<0:1>", Input);
    addPin(sub, "Q<1>", Output);
    addPin(sub, "Q<0>", Output);
    // The instance has the name of a port and the next one that of a keyword. The first must be
    // renamed, to D_1 as expected below, and the second escaped.
    addInst(sub, "D", inverter, {{"A", "D<0>"}, {"Y", "Q<0>"}});
    addInst(sub, "wire", inverter, {{"A", "D<1>"}, {"Y", "Q<1>"}});

    cellView& top = view("top", "schematic");
    addPin(top, "N<1:0>", Input);
    addPin(top, "M<1>", Output);
    // Pin p lies on net q, while pin q lies on N<4>. A writer that took names for connections
    // would join the wrong ones.
    addPin(top, "p", Input, "q");
    addPin(top, "q", Output, "N<4>");
    // N<4:2:2> runs from 4 down to 2 in steps of 2, so Q<1> meets N<4>, which is port q, and Q<0>
    // meets N<2>, which leads nowhere. That is why s.wire drives q and s.D_1 has no output in the
    // expected module.
    addInst(top, "s", view("sub", "symbol"), {{"D<0:1>", "N<0:1>"}, {"Q<1:0>", "N<4:2:2>"}});
    addInst(top, "t", view("sub", "symbol"), {{"D<1>", "q"}, {"Q<1:0>", "M<1:0>"}});
    // Called for the file it leaves, not for its text.
    written(top);

    const std::string expected = writeFile("expected.v", R"(
        module top(input [1:0] N_1_0_, output M_1_, input p, output q);
          INV \s.D_1 (.A(N_1_0_[0])), \s.wire (.A(N_1_0_[1]), .Y(q)), \t.D_1 (), \t.wire (.A(p), .Y(M_1_));
        endmodule)");
    EXPECT_TRUE(sameNetlist("top", expected, out, {cells})) << readFile(out);
}

TEST_F(VerilogOut, VectorsStayVectorsAndEverySupplyIsDeclared)
{
    // VDD is a port of half but not of top, so the same name needs a supply declaration in one
    // module and must not get one in the other. The RAM connections mix a slice, loose bits and
    // repeated supplies.
    const std::string source = writeFile("source.v", R"(
        module half(a, y, VDD);
          input [0:1] a; output [3:2] y; input VDD;
          wire [5:0] inner;
          supply1 high; supply0 low;
          INV i3(.A(high), .Y(inner[0])), i4(.A(low), .Y(inner[1]));
          INV i0(.A(a[0]), .Y(inner[5]), .VDD(VDD), .VSS(1'b0));
          INV i1(.A(a[1]), .Y(y[3]), .VDD(1'b1), .VSS(1'b0));
          INV i2(.A(inner[5]), .Y(y[2]), .VDD(VDD), .VSS(1'b0));
        endmodule
        module top(A, Y);
          input [15:0] A; output [3:0] Y;
          wire [7:0] bus;
          half h(.a(A[1:0]), .y(Y[1:0]), .VDD(A[15]));
          half g(.a(A[3:2]), .y(Y[3:2]), .VDD(A[15]));
          RAM r(.D(bus[7:4]));
          RAM s(.D({A[4], bus[2], Y[0], A[5]}));
          supply0 tied;
          RAM t(.D({tied, A[6], tied, tied}));
        endmodule)");
    const std::string flat = tempPath("flat.v");
    // One run writes the hierarchy and the flat view, so both come from the same reading.
    ASSERT_THAT(read(readFile(source), {"--flatten", "top", "write-verilog", out, "--cell", "top",
                                        "write-verilog", flat, "--cell", "top", "--view", "autoLayout"}),
                Succeeds());
    EXPECT_TRUE(sameNetlist("top", source, out, {cells})) << readFile(out);
    EXPECT_TRUE(sameNetlist("top", source, flat, {cells})) << readFile(flat);
    // The circuit check would accept single bits too, so the declarations are looked up in the
    // text, with ranges in the direction and with the offsets of the source.
    EXPECT_THAT(readFile(out),
                AllOf(HasSubstr("module half ( a, y, VDD );"), HasSubstr("input [0:1] a;"),
                      HasSubstr("output [3:2] y;"), HasSubstr("wire [5:0] inner;"), HasSubstr("supply0 VSS;"),
                      HasSubstr("input [15:0] A;"), HasSubstr("supply1 VDD;"), HasSubstr("supply1 high;"),
                      HasSubstr("supply0 low;"), HasSubstr("supply0 tied;"),
                      HasSubstr(".D( { bus[7], bus[6], bus[5], bus[4] } )")))
        << readFile(out);
}

TEST_F(VerilogOut, EachBitOfALibraryCellsVectorIsConnectedAsItWasRead)
{
    // A library declares D[3:0] whatever order its LEF lists the pins in: RAM lists them in none. Pins
    // D<0>... are the same vector.
    std::string macros;
    // Three masters with the same four bits: listed upwards, listed downwards, and written with
    // angle brackets.
    for (const auto& [name, pin] :
         {std::pair{"RAMUP", "D[%c]"}, {"RAMDOWN", "D[%c]"}, {"RAMANGLE", "D<%c>"}}) {
        macros += cppFormat("MACRO %s\n  SIZE 10 BY 10 ;\n", name);
        // `name` is a plain pointer, so one side is made a string_view to compare characters and
        // not addresses.
        for (const char index : std::string_view(name == std::string_view("RAMDOWN") ? "3210" : "0123")) {
            const std::string pinName = cppFormat(pin, index);
            macros += cppFormat("  PIN %s PORT LAYER m1 ; RECT 0 0 0.1 0.1 ; END END %s\n", pinName.c_str(),
                                pinName.c_str());
        }
        macros += cppFormat("END %s\n", name);
    }
    const std::string lef = writeFile("rams.lef", "VERSION 5.8 ;\n" + macros + "END LIBRARY\n");
    ASSERT_THAT(runSteps({"read-lef", lef}), Succeeds());

    std::string instances;
    // Every master is connected in four ways: in full, with two bits too few, by a slice, and by a
    // scalar next to a slice.
    for (const char* master : {"RAM", "RAMUP", "RAMDOWN", "RAMANGLE"}) {
        instances += cppFormat("%s %s_whole(.D({a[3], a[2], a[1], a[0]})), %s_part(.D({a[3], a[2]})), "
                               "%s_slice(.D(a[7:4])), %s_mixed(.D({x, a[2:0]}));\n",
                               master, master, master, master, master);
    }
    const std::string netlist = "module top(a, x);\ninput [7:0] a; input x;\n" + instances + "endmodule\n";
    const std::string again = tempPath("again.v");
    // The written file is read into a second library and written once more, so a bit that changed
    // its place on either way would show.
    const Outcome outcome = read(netlist, {"write-verilog", out, "--cell", "top", "library", "second",
                                           "read-verilog", out, "write-verilog", again, "--cell", "top"});
    ASSERT_THAT(outcome, Succeeds());
    // The reader gives this message for a pin that the master lacks, as a wrongly built name would
    // cause.
    EXPECT_THAT(outcome.err, testing::Not(HasSubstr("not found")));
    // The compare starts at the first "module", so what the header says does not count.
    EXPECT_EQ(readFile(again).substr(readFile(again).find("module")),
              readFile(out).substr(readFile(out).find("module")));

    // yosys pads a narrow connection with zeros, where the reader leaves the upper bits open.
    std::string expected = netlist;
    // The closing parenthesis in the search keeps the four-bit lists out. The new text has no
    // brace right before a[3], so each round leaves one match fewer and the loop ends.
    for (size_t at; (at = expected.find("{a[3], a[2]})")) != std::string::npos;)
        expected.replace(at, 1, "{1'bz, 1'bz, ");
    EXPECT_TRUE(sameNetlist("top", writeFile("expected.v", expected), out, {cells, lef})) << readFile(out);
    // The two upper bits are open, and placeholder nets hold their places. Without them a[3] and
    // a[2] would still fit at the low end, but the width would not show.
    EXPECT_THAT(readFile(out), AllOf(HasSubstr("RAMUP RAMUP_whole \n(\n  .D( { a[3], a[2], a[1], a[0] } )"),
                                     HasSubstr("RAMUP RAMUP_part \n(\n  .D( { unconnected_2, unconnected_3, "
                                               "a[3], a[2] } )")))
        << readFile(out);
}

TEST_F(VerilogOut, AWrittenModuleHasThePortsThatWereRead)
{
    // Escaped names that look like bits, as a synthesised design's bit-blasted ports have, and a vector of
    // one bit, beside which \foo[3] is a name of its own.
    const std::string source = writeFile("source.v", R"(
        module sub(d, \r[0] , \r[1] , \i<n , \foo[3] , foo, z);
          input [3:3] d; input \r[0] , \r[1] ; output \i<n , z; input \foo[3] ; input [3:0] foo;
          INV a(.A(d[3]), .Y(\i<n )), b(.A(\r[1] ), .Y(z)), c(.A(\foo[3] ), .Y()), e(.A(foo[3]), .Y());
        endmodule
        module top(a, y, z);
          input [31:0] a; output y, z;
          sub s(.d(a[9]), .\r[0] (a[0]), .\r[1] (a[1]), .\i<n (y), .\foo[3] (a[8]), .foo(a[7:4]), .z(z));
        endmodule)");
    const std::string again = tempPath("again.v");
    ASSERT_THAT(read(readFile(source), {"write-verilog", out, "--cell", "top", "library", "second",
                                        "read-verilog", out, "write-verilog", again, "--cell", "top"}),
                Succeeds());
    EXPECT_TRUE(sameNetlist("top", source, out, {cells})) << readFile(out);
    // The one-bit vector keeps its range [3:3], and \r[0] and \r[1] stay two ports in their old
    // places and are not gathered into a vector.
    EXPECT_THAT(readFile(out), HasSubstr("module sub ( d, \\r[0] , \\r[1] , \\i<n , \\foo[3] , foo, z );\n\n"
                                         "input [3:3] d;\ninput \\r[0] ;\ninput \\r[1] ;\noutput \\i<n ;\n"
                                         "input \\foo[3] ;\ninput [3:0] foo;\noutput z;\n"));
    // The second pass must give the same ports again, so escaped names are not escaped twice or
    // split.
    EXPECT_EQ(readFile(again).substr(readFile(again).find("module")),
              readFile(out).substr(readFile(out).find("module")));
}

TEST_F(VerilogOut, EachCellBelowTheTopIsOneModuleParentsFirst)
{
    cellView& top = view("top", "schematic");
    // Low is reached through the schematic of mid alone, not from top directly.
    addInst(view("mid", "schematic"), "l", view("low", "schematic"));
    view("mid", "verilog");
    view("ignored", "schematic").dbAddProp("nlAction", "ignore");
    // Mid is placed twice through different views and must still give one module. The ignored cell
    // and the inverter, which is a leaf, must give none.
    for (cellView* master :
         {&view("mid", "symbol"), &view("mid", "verilog"), &view("ignored", "schematic"), &inverter})
        addInst(top, "", *master);
    const auto modulesIn = [](const std::string& text) {
        std::string names;
        // The four characters from position 6 are the blank and a name of three letters, so
        // "module mid (" gives " mid".
        for (const std::string_view line : cppSplit(text, "\n"))
            names += line.starts_with("module") ? line.substr(6, 4) : "";
        return names;
    };
    // Mid comes before low, which it contains, and top is last. The order of the views in the
    // switch list decides which one is followed.
    EXPECT_EQ(modulesIn(written(top, false, " symbol schematic verilog")), " mid low top");
    EXPECT_EQ(modulesIn(written(top, true)), " top");
    EXPECT_THAT(errors, testing::IsEmpty());

    // Low now contains top, which closes a circle, and u has a master that does not exist. Both
    // are reported, and the modules are still written as before.
    addInst(view("low", "schematic"), "again", top);
    top.dbCreateInst({"work", "lost", "symbol"}, {}, R0, 1, "u");
    EXPECT_EQ(modulesIn(written(top)), " mid low top");
    EXPECT_THAT(errors,
                testing::ElementsAre("Inst master unbound for inst u!\n", HasSubstr("contains itself"),
                                     "Instance u (master lost) is unbound!\n"));
}

TEST_F(VerilogOut, AFailedWriteIsAnError)
{
    ASSERT_THAT(read("module top; endmodule"), Succeeds());
    // This device opens like a file but refuses all data, so the failure shows up when the text is
    // written out, not at the opening.
    EXPECT_THAT(runSteps({"write-verilog", "/dev/full"}), ExitsWith(1));
    // Here the opening itself fails, because the directory is missing, and the reason given by the
    // system must reach the user.
    EXPECT_THAT(runSteps({"write-verilog", tempPath("no/out.v")}).err,
                HasSubstr("Can't open file " + tempPath("no/out.v") + ": No such file or directory"));
}

TEST_F(VerilogOut, WhatYosysWritesSurvivesWithAndWithoutFlattening)
{
    // The source collects what is awkward in synthesised netlists: a parameter, generated
    // instances, a port named like a keyword, and a scalar \y[0] beside the vector y. Some outputs
    // pass through no cell at all: in p, y[2] is assigned from input bit 0, so y[0] of top is
    // simply a[6]. The last two ports of q are left open.
    const std::string source = writeFile("source.v", R"(
        module INV(input A, output Y); endmodule
        module pair #(parameter N = 1) (input signed [N-1:0] \input , output [0:N] y, output \y[0] , output one);
          genvar i;
          for (i = 0; i < N; i = i + 1) begin : g INV u(.A(\input [i]), .Y(y[i])); end
          INV \logic (.A(1'b0), .Y(\y[0] ));
          assign y[N] = \input [0], one = 1;
        endmodule
        module top(input [7:4] a, output [5:0] y, output [3:0] k, output copy);
          wire other;
          pair #(2) p(a[7:6], y[2:0], other, k[3]), q({other, a[4]}, y[5:3], , );
          assign k[2:0] = 3'd5, copy = y[1];
        endmodule)");
    const std::string netlist = tempPath("netlist.v");
    // The reader takes no parameters, so yosys first resolves them and writes plain modules.
    ASSERT_THAT(runProgram({"yosys", "-q", "-p",
                            "read_verilog " + source + "; hierarchy -top top; write_verilog " + netlist}),
                Succeeds());

    const std::string flat = tempPath("flat.v");
    const std::string again = tempPath("again.v");
    const Outcome outcome = runSteps({"--quiet", "read-verilog", netlist, "--flatten", "top", "write-verilog",
                                      out, "write-verilog", flat, "--view", "autoLayout", "library", "second",
                                      "read-verilog", out, "write-verilog", again});
    ASSERT_THAT(outcome, Succeeds());
    // This must work without a single message, warnings included.
    EXPECT_EQ(outcome.err, "");
    // All three are measured against what yosys wrote, so an error in the first writing cannot
    // hide behind the second.
    for (const std::string& file : {out, flat, again})
        EXPECT_TRUE(sameNetlist("top", netlist, file, {cells})) << readFile(file);
}

// The LEF files are read in the order given, and the supplies are named as the netlist calls them,
// not as its cells do.
struct Sample {
    const char* file;
    const char* top;
    Strings lefs;
    const char* power;
    const char* ground;
};

// GoogleTest finds this by the type of its argument and shows the file name for a failed sample;
// without it the message would show raw bytes.
void PrintTo(const Sample& netlist, std::ostream* out)
{
    *out << netlist.file;
}

struct VerilogSample : VerilogTest, testing::WithParamInterface<Sample> {};

TEST_P(VerilogSample, IsWrittenBackAsTheSameCircuit)
{
    REQUIRE_SAMPLES();
    const Sample& netlist = GetParam();
    const std::string original = sample(std::string("verilog/") + netlist.file);
    // yosys writes the same netlist with a banner, attributes, escaped names and assigns.
    const std::string rewritten = tempPath("yosys.v");
    ASSERT_THAT(
        runProgram({"yosys", "-q", "-p", "read_verilog " + original + "; write_verilog " + rewritten}),
        Succeeds());
    Strings lefs;
    Strings lefSteps;
    // emplace_back() returns the string it has just stored, so the path goes into the steps and
    // into the list for the later compare at once.
    for (const std::string& lef : netlist.lefs)
        lefSteps.insert(lefSteps.end(), {"read-lef", lefs.emplace_back(sample("lefdef/" + lef))});
    // Each round starts again from the LEF steps, since the masters must be known before a netlist
    // is read.
    for (const std::string& source : {original, rewritten}) {
        Strings steps = lefSteps;
        steps.insert(steps.end(),
                     {"read-verilog", source, "--power", netlist.power, "--ground", netlist.ground,
                      "--flatten", netlist.top, "write-verilog", tempPath("out.v"), "--cell", netlist.top,
                      "write-verilog", tempPath("flat.v"), "--view", "autoLayout"});
        ASSERT_THAT(runLayoutio(steps), Succeeds()) << source;
        // The results of the rewritten file are also compared with the original, so a change made
        // on the way through yosys would not go unnoticed.
        EXPECT_TRUE(sameNetlist(netlist.top, original, tempPath("out.v"), lefs)) << source;
        EXPECT_TRUE(sameNetlist(netlist.top, original, tempPath("flat.v"), lefs)) << source;
    }
}

TEST_F(VerilogOut, AFlattenedNetlistHasTheConnectionsOfItsRoutedLayout)
{
    REQUIRE_SAMPLES();
    // The technology file comes first, because it defines the layers that the cells refer to.
    const Strings lefs{sample("lefdef/sky130_fd_sc_hd.tlef"), sample("lefdef/sky130_fd_sc_hd_merged.lef")};
    ASSERT_THAT(runLayoutio({"read-lef", lefs[0], "read-lef", lefs[1], "read-verilog",
                             sample("verilog/scanchain.v"), "--power", "vccd1", "--ground", "vssd1",
                             "--flatten", "scanchain", "write-def", tempPath("out.def")}),
                Succeeds());
    // The reference is the DEF of the finished layout, so this checks the flattened connections
    // against a source other than the netlist that was read.
    EXPECT_TRUE(sameNetlist("scanchain", sample("lefdef/scanchain.def"), tempPath("out.def"), lefs));
}

const Strings sky130{"sky130_fd_sc_hd.tlef", "sky130_fd_sc_hd_merged.lef"};

// The supply names depend on the netlist and not on the cell library: the five samples on the same
// LEF files use four different pairs. The design scanchain appears twice, each time with its own
// pair.
INSTANTIATE_TEST_SUITE_P(
    , VerilogSample,
    testing::Values(Sample{"scanchain.v", "scanchain", sky130, "vccd1", "vssd1"},
                    Sample{"scanchain.nl.v", "scanchain", sky130, "VPWR", "VGND"},
                    Sample{"scan_controller.v", "scan_controller", sky130, "VDD", "VSS"},
                    Sample{"spare_logic_block.v", "spare_logic_block", sky130, "vccd", "vssd"},
                    Sample{"gcd_sky130hd.v", "gcd", sky130, "VPWR", "VGND"},
                    Sample{"gcd_ihp.v", "gcd", {"sg13g2_tech.lef", "sg13g2_stdcell.lef"}, "VDD", "VSS"},
                    Sample{"multiplyadd.v", "multiplyadd", {"gscl45nm.lef"}, "vdd", "gnd"}));

} // namespace
