/*
 * Feeds small Verilog netlists to the read-verilog step and checks the database that results. The
 * fixture's read() writes the text to a file and runs the step in this process, so a test can look
 * at the outcome's messages and then at the cells themselves. Modules arrive as "verilog" views,
 * and with "--flatten" the named top also gets an "autoLayout" view. Tests that loop over a table
 * read a new "top" over the last one. netsOf() leaves out pins called VDD and VSS, so expected
 * strings show supplies just as nets of other pins.
 */
#include "tests/translators/verilog/verilogTest.h"
#include "translators/verilog/io_VerilogIn.h"

namespace {

using namespace cdb;
using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;

using VerilogIn = VerilogTest;

TEST_F(VerilogIn, DeclarationsGivePinsAndNetsBitByBit)
{
    // Each oddity hides something a simple scanner would trip over. The attribute's string
    // contains its own closing mark, the escaped name holds a semicolon and two slashes and ends
    // at the blank, the macro runs on to a second line, and \endmodule is a wire. The module
    // inside the comment must not come into being.
    const Outcome outcome = read(R"v(`timescale 1ns/1ps
        /* banner; module no(); */ (* src = "a;*)" *)
        module top (d, \a;b// , q, io); // input x;
          `define TWO \
              lines
          input signed [ 1 : 0 ] d; input \a;b// ; output [0:0] q; inout io; wire [0:-1] w, \v[3] ; wire \endmodule ;
        endmodule module empty; endmodule)v");
    ASSERT_THAT(outcome, Succeeds());
    cellView& top = view("top", "verilog");
    // A vector gives its bits from left to right as declared, and the range [0:0] gives a plain q.
    // The supply pins follow the ports, although the netlist never mentions them.
    EXPECT_THAT(namesOf(top.pins()), ElementsAre("d[1]", "d[0]", "a;b//", "q", "io", "VDD", "VSS"));
    // The range of a wire declaration holds for every name after it, so the scalar-looking \v[3]
    // becomes a vector of two bits as well.
    EXPECT_THAT(namesOf(top.nets()), ElementsAre("d[1]", "d[0]", "a;b//", "q", "io", "VDD", "VSS", "w[0]",
                                                 "w[-1]", "v[3][0]", "v[3][-1]", "endmodule"));
    EXPECT_STREQ(top.dbFindPinByName("q")->getDirStr(), "OUTPUT");
    EXPECT_STREQ(top.dbFindPinByName("io")->getDirStr(), "INOUT");
    EXPECT_STREQ(top.dbFindNetByName("VSS")->getUseStr(), "GROUND");
    EXPECT_EQ(top.viewKind(), ViewKind::Schematic);
    // The two pins of a module without ports are its supplies.
    EXPECT_EQ(view("empty", "verilog").getNumPins(), 2U);
}

TEST_F(VerilogIn, ConnectionsArePairedByPosition)
{
    // An empty `nets` means that nothing is connected, and an empty `warning` that nothing may be
    // printed.
    const struct {
        const char* instance;
        const char* nets;
        const char* warning = "";
    } cases[] = {
        {"sub u(.P(bus[15:13]));", "P[0]=bus[15] P[1]=bus[14] P[2]=bus[13]"},
        {"sub u(.P({a,{\\e.f [1], 1'h1}}));", "P[0]=a P[1]=e.f[1] P[2]=VDD"},
        {"sub u(.P({ {2{a}}, one[0] }));", "P[0]=a P[1]=a P[2]=one"},
        {"sub u(.P(3'b1x0));", "P[0]=VDD P[2]=VSS"},
        {"sub u(.P(3'sd3));", "P[0]=VSS P[1]=VDD P[2]=VDD"},
        {"sub u(.P(3'O4));", "P[0]=VDD P[1]=VSS P[2]=VSS"},
        {"sub u(.P(1));", "P[0]=VSS P[1]=VSS P[2]=VDD"},
        {"sub u(.P(3'hz));", ""},
        {"sub u(.P(66'd36893488147419103237));", "P[0]=VDD P[1]=VSS P[2]=VDD", "Width mismatch at line 1"},
        {"sub u(.P(bus[1:0]));", "P[1]=bus[1] P[2]=bus[0]", "Width mismatch"},
        {"RAM u(.D(bus[7:4]));", "D[3]=bus[7] D[2]=bus[6] D[1]=bus[5] D[0]=bus[4]"},
        {"INV v(), u(.A(\\bus[3] ), .Y(bus[3]));", "A=bus\\[3\\] Y=bus[3]"},
        {"INV u(.A(), .B({a, a}), .Y(undeclared));", "Y=undeclared",
         "Pin B not found on inst master for u\n"},
    };
    // P is declared [0:2], so P[0] is the leftmost bit: 3'O4 is 100 and puts VDD on P[0]. Short
    // values fill from the right, so bus[1:0] reaches P[1] and P[2]. Bits that are x or z stay
    // open. The 66-bit number is 2^65 + 5, too big for 64 bits, and its last three bits 101 give
    // VDD, VSS, VDD.
    for (const auto& c : cases) {
        const Outcome outcome =
            read(std::string("module top; wire [15:0] bus; wire [1:0] \\e.f ; wire [0:0] one;\n") +
                 c.instance + "endmodule module sub(P); input [0:2] P; endmodule");
        EXPECT_THAT(outcome, Succeeds());
        EXPECT_EQ(netsOf(view("top", "verilog"), "u"), c.nets) << c.instance;
        EXPECT_THAT(outcome.err, HasSubstr(c.warning));
        // Every string contains the empty one, so the check above passes for a case without a
        // warning; this one catches an unexpected message.
        EXPECT_EQ(outcome.err.empty(), !*c.warning) << outcome;
    }
}

TEST_F(VerilogIn, AssignsJoinNetsAlongChainsWithinTheirModule)
{
    // The chain y, m, n, a is written with its last link in a later statement, so nets can be
    // joined only when all assigns are known. An x drives nothing and leaves t on its own net.
    ASSERT_THAT(read(R"(
        module top(a, y, z, t); input a; output y; output [1:0] z; output t;
          assign y=m, m = n; assign n = a; assign z = {y, 1'b0}; assign t = 1'hx;
          INV u(.A(m), .Y(t));
        endmodule
        module other(y); output y; endmodule)"),
                Succeeds());
    // y ends on a through m and n, and z takes the same net for its left bit and ground for its
    // right one.
    EXPECT_EQ(netsOf(view("top", "verilog").pins()), "a=a y=a z[1]=a z[0]=VSS t=t");
    EXPECT_EQ(netsOf(view("top", "verilog"), "u"), "A=a Y=t");
    // Both modules have a y; the assigns of top must not reach the one in other.
    EXPECT_EQ(netsOf(view("other", "verilog").pins()), "y=y");
}

TEST_F(VerilogIn, MastersComeFromTheFirstLibraryThatHasALeafAndBringTheirSupplies)
{
    // INV now exists in two libraries and, below, as an empty module too; cap exists in "devices"
    // alone.
    db::createLib("devices")->dbOpenCellView("INV", "netlist", 'w');
    db::createLib("devices")->dbOpenCellView("cap", "netlist", 'w');
    ASSERT_THAT(read("module INV; endmodule module top; INV u(), v(.VDD(other)); cap c(); endmodule"),
                Succeeds());
    cellView& top = view("top", "verilog");
    // The cell with the abstract wins over the library that was created later and over the empty
    // module of the same name.
    EXPECT_EQ(top.dbFindInstByName("u")->getMaster(), &view("INV", "abstract"));
    EXPECT_STREQ(top.dbFindInstByName("c")->libName(), "devices");
    // A supply pin that the netlist leaves out is connected by the reader and marked special.
    // Instance v names a net for its VDD, which makes it an ordinary connection.
    EXPECT_TRUE(top.dbFindInstByName("u")->dbFindInstPinByName("VDD")->isSpecial());
    EXPECT_FALSE(top.dbFindInstByName("v")->dbFindInstPinByName("VDD")->isSpecial());
}

TEST_F(VerilogIn, FaultsAreReportedWithTheirLine)
{
    // `stopsFlattening` tells whether the reader must also say that it will not flatten. Either
    // way the fault is reported and the exit code is 1.
    const struct {
        std::string netlist;
        const char* message;
        bool stopsFlattening = true;
    } cases[] = {
        {"module top(input a); endmodule", "Declarations in a port list are not supported at line 0"},
        {"\nmodule top #(parameter N = 1) (a); endmodule", "Parameters are not supported at line 1"},
        {"module top;\n\nparameter N = 1; endmodule", "'parameter' is not supported at line 2"},
        {"module top; reg r; endmodule", "Can't find master reg\n"},
        {"wire w; module top; endmodule", "'wire' outside a module at line 0"},
        {"\x01\xc1; module top; endmodule", "'\\x01' outside a module at line 0"},
        {"module top; INV u(.A(a))\nendmodule", "Unfinished statement at line 1"},
        {"module top; module next; endmodule", "Module top lacks its endmodule"},
        {"module top; endmodule /* open", "Unfinished statement"},
        {"module top; INV u(a, b); endmodule", "Pin name missing leading '.' at line 0\n"},
        {"module top; INV u(); INV u(); endmodule", "Duplicate instance u"},
        {"module top; INV u[1:0](); endmodule", "Arrays of instances"},
        {"module top; INV u(.A(`NET));\nendmodule", "Expecting a name, got '`'"},
        {"module top; INV u(.A(1'b2)); endmodule", "Bad number 1'b2"},
        {"module top; wire [1:0] w; INV u(.A(w[2])); endmodule", "outside the range of w"},
        {"module top; wire [N-1:0] w; endmodule", "Bad bus bits [N-1:0]\n"},
        {"module top; assign y = a & b; endmodule", "Expecting ';', got '&'"},
        {"module top; assign y = " + std::string(9999, '{') + "; endmodule", "nested too deeply"},
        {"module top; assign y a; endmodule", "Assign error at line 0, expecting =\n", false},
        {"module top; assign y = a; assign y = b; endmodule", "Duplicate assign definition for net y\n",
         false},
        {"module top; assign VDD = 1'b0; endmodule", "shorts the supply nets", false},
        {"module top; input [1:0] d; endmodule", "Pin d not found at line 0\n", false},
        {"module top; wire [2000000000:0] w; endmodule", "Vectors too wide", false},
        {"module top;\nwire " + std::string(65531, 'w') + ";", "Line 1 too long (more than 65536 chars)",
         false},
    };
    // Lines count from 0 here too. In the last case "wire ", 65531 letters and the semicolon make
    // 65537 characters, one more than the limit.
    for (const auto& c : cases) {
        const Outcome outcome = read(c.netlist, {"--flatten", "top"});
        EXPECT_THAT(outcome, ExitsWith(1));
        EXPECT_THAT(outcome.err, HasSubstr(c.message));
        EXPECT_EQ(outcome.err.find("flattening will not be performed") != std::string::npos,
                  c.stopsFlattening)
            << outcome;
    }
    EXPECT_THAT(runSteps({"read-verilog", tempPath("missing.v")}), ExitsWith(1));
}

TEST_F(VerilogIn, ACutAnywhereInsideAModuleIsAnError)
{
    // The text has a comment, an attribute, an escaped name, a directive and nested brackets, so
    // that a cut can fall inside any of them. It ends without a line break, so the last cut leaves
    // "endmodul".
    const std::string whole = "module top(a); (* k = \"v\" *) input [1:0] a; /* c */ assign \\y[0] = 1'b0;\n"
                              "`celldefine\nINV u(.A({a[0]})); // c\nendmodule";
    for (size_t size = 1; size <= whole.size(); ++size)
        EXPECT_THAT(read(whole.substr(0, size)), ExitsWith(size < whole.size() ? 1 : 0)) << size;
}

using Flatten = VerilogTest;

TEST_F(Flatten, LeavesAndNetsAreNamedByTheirPaths)
{
    // A cell with a "netlist" view and no abstract must count as a leaf as well; its one pin is G.
    cellView& device = view("device", "netlist");
    device.dbCreatePin("G", device.dbCreateNet("G"), db_PinDirection::Input);
    ASSERT_THAT(read(R"(
        module top(in, out, low); input in; output out, low;
          mid u1(.i(in), .o(x)); through t(.y(out), .a(x), .zero(low)); INV \u1/u2/u3 (.A(\u1/m ), .Y(out));
        endmodule
        module mid(i, o); input i; output o; leafy u2(.p(i), .q(m), .open()); INV b(.A(m), .Y(o)); endmodule
        module leafy(p, q, open); input p; output q, open;
          INV u3(.A(p), .Y(n)); INV u4(.A(n), .Y(q)); INV u5(.A(1'b1), .Y(open)); device d(.G(open));
        endmodule
        module through(a, y, zero); input a; output y, zero; assign y = a; assign zero = 1'b0; endmodule)",
                     {"--flatten", "top"}),
                Succeeds());
    cellView& flat = view("top", "autoLayout");
    // leafy brings four, mid one and top one. The module through holds assigns alone and leaves no
    // instance.
    EXPECT_EQ(flat.getNumInsts(), 6U);
    // through joins its output to its input, so the port out lies on net x, and its constant puts
    // low on VSS.
    EXPECT_EQ(netsOf(flat.pins()), "in=in out=x low=VSS");
    EXPECT_EQ(netsOf(flat, "u1/u2/u3"), "A=in Y=u1/u2/n");
    EXPECT_EQ(netsOf(flat, "u1/u2/u4"), "A=u1/u2/n Y=u1/m_1");
    EXPECT_EQ(netsOf(flat, "u1/u2/u5"), "A=VDD Y=u1/u2/open");
    EXPECT_EQ(netsOf(flat, "u1/u2/d"), "G=u1/u2/open");
    // Here it is the instance of top that gives way: its escaped name equals the path of a leaf
    // further down.
    EXPECT_EQ(netsOf(flat, "u1/u2/u3_2"), "A=u1/m Y=x");
    const instPin* supply = flat.dbFindInstByName("u1/u2/u3")->dbFindInstPinByName("VSS");
    EXPECT_TRUE(supply->isSpecial() && supply->getNet() == flat.dbFindNetByName("VSS"));
    EXPECT_EQ(flat.viewKind(), ViewKind::AutoLayout);
    EXPECT_EQ(lib().defUnits, 1000);
}

TEST_F(Flatten, FloorPlanHoldsThePinsAndTheInstancesAreParkedBesideIt)
{
    const char* netlist =
        "module top(p); input [5:0] p; INV a(), b(), c(), d(), e(), f(), g(), h(); endmodule";
    ASSERT_THAT(read(netlist, {"--flatten", "top", "--utilisation", "0.5"}), Succeeds());
    cellView& flat = view("top", "autoLayout");
    // Reads the boxes anew at each call, since every later read writes the view again.
    const auto ports = [&] {
        std::vector<Rect> boxes;
        for (const pin* each : flat.pins())
            boxes.push_back(each->ports().front()->bBox());
        return boxes;
    };
    // Eight inverters of one square micron at a utilisation of 0.5 need 16 square microns, a
    // square of 4000 units a side.
    EXPECT_EQ(flat.getBoundary(), Rect(0, 0, 4000, 4000));
    // Six bits and two supplies make eight ports, two on each side at a third and two thirds of
    // its length: 4000 / 3 = 1333 and 8000 / 3 = 2666. They go round from the bottom over the
    // right and the top to the left.
    EXPECT_THAT(ports(), ElementsAre(Rect(1333, 0, 1533, 200), Rect(2666, 0, 2866, 200),
                                     Rect(3900, 1333, 4000, 1433), Rect(3900, 2666, 4000, 2766),
                                     Rect(1333, 3800, 1533, 4000), Rect(2666, 3800, 2866, 4000),
                                     Rect(0, 1333, 100, 1433), Rect(0, 2666, 100, 2766)));
    // The first row starts at 4400, clear of the boundary, and takes four cells 1000 wide, so d is
    // at 4400 + 3 * 1000 and e begins the next row.
    EXPECT_EQ(flat.dbFindInstByName("d")->origin(), Point(7400, 0));
    EXPECT_EQ(flat.dbFindInstByName("e")->origin(), Point(4400, 1000));

    for (const char* aspect : {"0.001", "0.3", "1.3", "4", "1e4"}) {
        ASSERT_THAT(read(netlist, {"--flatten", "top", "--aspect", aspect}), Succeeds());
        // The union stays equal to the boundary just when no port sticks out, even if a side is
        // shorter than a port would like.
        Rect all = flat.getBoundary();
        for (const Rect& box : ports())
            all.unionWith(box);
        EXPECT_EQ(all, flat.getBoundary()) << aspect;
    }

    // The area of this master does not fit 32 bits.
    ASSERT_THAT(
        read("module top; RAM r(); endmodule", {"--flatten", "top", "--utilisation", "1", "--aspect", "4"}),
        Succeeds());
    // Aspect is height over width, 200'000 / 50'000 = 4, and the area of 10^10 square units is
    // beyond 2^32.
    EXPECT_EQ(flat.getBoundary(), Rect(0, 0, 50'000, 200'000));

    // The area is no multiple of a row: two rows of 1000 fit into 2500, and a row stops at 1500
    // although 1700 is free.
    io_VerilogIn::createRows(&flat, &view("core", "site"), {0, 0, 1700, 2500});
    const std::vector<shape*> rows = flat.shapes(Layer::Rows).snapshot();
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[1]->bBox(), Rect(0, 1000, 1500, 2000));
    EXPECT_EQ(rows[1]->dbGetIntProp("orientation"), MX);
    EXPECT_STREQ(rows[1]->dbGetStringProp("rowname"), "ROW_1");
}

TEST_F(Flatten, WhatCannotBeFlattenedIsReported)
{
    std::string netlist =
        "module one; INV u(); endmodule module none; endmodule module loop; back b(); endmodule "
        "module back; loop l(); endmodule module m0; INV u(); endmodule ";
    // Each module holds two of the one before, so m50 stands for 2^50 inverters, which must be
    // refused by counting and not by trying.
    for (int level = 1; level <= 50; ++level)
        netlist += cppFormat("module m%d; m%d a(), b(); endmodule ", level, level - 1);
    const struct {
        Strings options;
        const char* message;
    } cases[] = {
        {{"--flatten", "nobody"}, "Top cell nobody does not exist!"},
        {{"--flatten", "loop"}, "Module loop contains itself"},
        {{"--flatten", "m50"}, "too large to be flattened"},
        {{"--flatten", "none"}, "No instances found in the design!"},
        {{"--flatten", "one", "--aspect", "0"}, "must be above 0"},
        {{"--flatten", "one", "--utilisation", "1e-30"}, "too large for the coordinates"},
        {{"--flatten", "one", "--flat-view", "verilog"}, "could not be opened for write!"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = read(netlist, c.options);
        EXPECT_THAT(outcome, ExitsWith(1));
        EXPECT_THAT(outcome.err, HasSubstr(c.message));
    }
    // The last case asks for the flat result in the view that was just read; the refusal must
    // leave its single instance in place.
    EXPECT_EQ(view("one", "verilog").getNumInsts(), 1U);
}

} // namespace
