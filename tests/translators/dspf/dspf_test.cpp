#include "tests/support/support.h"
#include "translators/dspf/io_DSPFIn.h"

#include <set>

namespace {

using namespace cdb;
using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;

struct Dspf : DbTest {
    /// Reads these lines as the block of a net "n" in a new cell "top"; the first of them is line 3.
    Outcome readBlock(const std::string& lines)
    {
        return runSteps(
            {"--quiet", "read-dspf", writeFile("in.dspf", ".SUBCKT top\n*|NET n 0\n" + lines), "--replace"});
    }

    static subnet& node(const char* cell, const char* net, const char* name)
    {
        return *view(cell).dbFindNetByName(net)->getSubNet(name);
    }
    static const parasitics& network(const char* cell) { return *view(cell).getParasitics(); }

    const std::string extracted = sourcePath("tests/translators/dspf/extracted.dspf");
};

TEST_F(Dspf, NodesLieOnTheirNetsWhereverTheyAreDeclared)
{
    ASSERT_THAT(runSteps({"read-dspf", extracted}), Succeeds());
    cellView& inv = view("inv");
    EXPECT_THAT(namesOf(inv.pins()), ElementsAre("in", "out"));
    ASSERT_THAT(namesOf(inv.nets()), ElementsAre("in", "out", "0", "other"));
    EXPECT_THAT(namesOf(inv.dbFindNetByName("in")->subNets()),
                ElementsAre("in", "XM1:G", "in:1", "in:2", "in:9"));
    ASSERT_THAT(namesOf(inv.dbFindNetByName("out")->subNets()), ElementsAre("out:3", "out", "XM1:D", "ln_7"));
    EXPECT_EQ(node("inv", "out", "out:3").position, Point(3000, 1000));
    EXPECT_FLOAT_EQ(inv.dbFindNetByName("in")->totalCapacitance(), 1.5e-15F);
    EXPECT_EQ(inv.shapes(Layer::Text).snapshot().back()->bBox(), Rect(9000, 1000, 9000, 1000));

    Strings coupledTo;
    for (const capacitor* element : node("inv", "in", "in:1").capacitors())
        coupledTo.emplace_back(element->second->getNet()->name());
    EXPECT_THAT(coupledTo, ElementsAre("0", "out", "out", "out"));

    const capacitor& first = network("inv").capacitors.front();
    EXPECT_DOUBLE_EQ(first.value, 0.5e-15);
    EXPECT_EQ(first.origin, Point(1500, 2000));
    EXPECT_EQ(first.secondLevel, 4);
    EXPECT_EQ(network("inv").capacitors.back().firstLevel, -1);
    EXPECT_EQ(node("inv", "in", "in:1").resistors()[0]->value, 1500);
    EXPECT_EQ(node("inv", "in", "in:1").resistors()[1]->value, 2e6);
    EXPECT_EQ(network("inv").resistors.back().box, Rect(3000, 900, 9000, 1100));
    EXPECT_STREQ(inv.shapes(tech().getLayerNum("m1", "drawing")).snapshot().back()->getNet()->name(), "out");
}

TEST_F(Dspf, DevicesGetMastersAndTheNetsOfTheirTerminals)
{
    ASSERT_THAT(runSteps({"read-dspf", extracted}), Succeeds());
    ASSERT_THAT(namesOf(view("inv").insts()), ElementsAre("XM1", "xtop/r1", "XD1"));
    const inst& mos = *view("inv").insts().front();
    EXPECT_EQ(mos.cellName(), "nch$" + std::to_string(cppXorHashString("L100W500X1500Y2000")));
    EXPECT_EQ(mos.bBox(), Rect(1250, 1950, 1750, 2050));
    EXPECT_THAT(namesOf(mos.getMaster()->pins()), ElementsAre("D", "G", "0"));
    EXPECT_STREQ(mos.dbFindInstPinByName("G")->getNet()->name(), "in");
    EXPECT_STREQ(mos.dbFindInstPinByName("D")->getNet()->name(), "out");
    EXPECT_THAT(namesOf(view("inv").dbFindInstByName("XD1")->getMaster()->pins()), ElementsAre("a", "b"));

    // A ground net's block may follow that of another net.
    ASSERT_THAT(readBlock("*|I (M1:D M1 D)\n*|GROUND_NET gnd\n*|I (M1:S M1 S)\nM1 M1:D g M1:S b nch\n"),
                Succeeds());
    const inst& device = *view("top").insts().front();
    EXPECT_STREQ(device.dbFindInstPinByName("D")->getNet()->name(), "n");
    EXPECT_STREQ(device.dbFindInstPinByName("S")->getNet()->name(), "gnd");
    EXPECT_THAT(namesOf(view("top").dbFindNetByName("gnd")->subNets()), ElementsAre("gnd", "M1:S"));
}

TEST_F(Dspf, SizesWhoseHashesCollideGetDifferentMasters)
{
    std::unordered_map<uint32_t, std::string> linesByHash;
    std::string lines;
    for (int i = 0; lines.empty(); ++i) {
        const std::string line = cppFormat("M1 d g s b nch W=%dn L=%dn\n", i / 1000, i % 1000);
        const uint32_t hash = cppXorHashString(cppFormat("L%dW%dX0Y0", i % 1000, i / 1000));
        if (const auto [earlier, isNew] = linesByHash.emplace(hash, line); !isNew)
            lines = earlier->second + line + line;
    }
    ASSERT_THAT(readBlock(lines), Succeeds());
    const std::vector<inst*> devices = view("top").insts().snapshot();
    EXPECT_NE(devices[0]->getMaster(), devices[1]->getMaster());
    EXPECT_EQ(devices[1]->getMaster(), devices[2]->getMaster());
}

TEST_F(Dspf, OptionsChooseWhatIsRead)
{
    const struct {
        Strings options;
        size_t capacitors, resistors, devices, labels;
    } cases[] = {
        {{"--replace"}, 6, 3, 3, 2},
        {{}, 12, 6, 6, 4},
        {{"--replace", "--nets", "out nobody"}, 3, 1, 3, 1},
        {{"--replace", "--no-capacitors", "--no-devices"}, 3, 3, 0, 2},
        {{"--replace", "--no-resistors"}, 6, 0, 3, 2},
    };
    for (const auto& c : cases) {
        Strings steps{"read-dspf", extracted};
        steps.insert(steps.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(testing::PrintToString(c.options));
        ASSERT_THAT(runSteps(steps), Succeeds());
        EXPECT_EQ(network("inv").capacitors.size(), c.capacitors);
        EXPECT_EQ(network("inv").resistors.size(), c.resistors);
        EXPECT_EQ(view("inv").getNumInsts(), c.devices);
        EXPECT_EQ(view("inv").getLpp(Layer::Text)->size(), c.labels);
    }
}

TEST_F(Dspf, AResistorIsDrawnFromTheBestGeometryThatItHas)
{
    const struct {
        const char* fields;
        Rect drawn;
        bool isBad = false;
    } cases[] = {
        {"$m1 $W=1 $A=4 $LLX=3 $LLY=2 $URX=1 $URY=5", {1000, 2000, 3000, 5000}},
        {"$m1 $W=1 $A=4 $X=1 $Y=1", {0, 0, 2000, 2000}},
        {"$m1 $W=1 $L=1 $A=4 $X=5 $Y=1", {1000, 500, 11000, 1500}},
        {"$m1 $W=-1 $X=1 $Y=2", {500, 1000, 1500, 3000}},
        {"$m1 $W=1", {1000, 1500, 11000, 2500}},
        {"$m1 $W=1 $L=101", {}},
        {"$W=1 $lvl=3", {}},
        {"$m1 $LLX=1 $URX=2", {}, true},
        {"$m1 $A=-1", {}, true},
    };
    for (const auto& c : cases) {
        const Outcome outcome =
            readBlock(std::string("*|S (n:1 1 1)\n*|S (n:2 11 3)\nR1 n:1 n:2 5 ") + c.fields);
        EXPECT_EQ(outcome.err.find("Bad resistor (line 5) ignored.") != std::string::npos, c.isBad)
            << outcome;
        EXPECT_EQ(view("top").bBox(), c.drawn) << c.fields;
        EXPECT_EQ(network("top").resistors.size(), 1U);
    }
}

TEST_F(Dspf, BadResistorsAreReportedUpToTheLimitAndCounted)
{
    db::m_MaxErrCount = 2;
    std::string lines = "*|S (n:1 1 1)\n*|S (n:2 11 3)\n";
    for (int i = 0; i < 4; ++i)
        lines += cppFormat("R%d n:1 n:2 5 $m1\n", i);
    const Outcome outcome = readBlock(lines);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.err,
                HasSubstr("Bad resistor (line 5) ignored.\nerror: Bad resistor (line 6) ignored.\n"
                          "error: Further errors will be suppressed\n"));
    EXPECT_THAT(outcome.err, testing::Not(HasSubstr("line 7")));
    EXPECT_THAT(outcome.err, HasSubstr("Bad resistors: 4 in all\n"));
    EXPECT_EQ(network("top").resistors.size(), 4U);
}

TEST_F(Dspf, EachSubcircuitStartsAfresh)
{
    ASSERT_THAT(
        readBlock("*|S (x 1 1)\n*|DELIMITER .\n*|I (M1.G M1 G)\n.ENDS\n*|DESIGN second\n*|GROUND_NET gnd\n"
                  ".SUBCKT second\nC1 x y.1 1\nM1 d g s b nch\n"),
        Succeeds());
    EXPECT_THAT(namesOf(view("top").nets()), ElementsAre("n"));
    EXPECT_THAT(namesOf(view("second").nets()), ElementsAre("gnd", "x", "y"));
    EXPECT_TRUE(view("second").insts().front()->instPins().empty());
    EXPECT_FALSE(view("top").isModified() || view("second").isModified());
}

TEST_F(Dspf, AFaultyLineIsReportedAndTheNextIsRead)
{
    const std::pair<const char*, const char*> cases[] = {
        {"C1 n 0", "Too few fields at line 3"},
        {"R1 n\n+ 0", "Too few fields at line 4"},
        {"M1 d g s b", "Too few fields"},
        {"XR1 a b c", "Too few fields"},
        {"*|S ()", "Too few fields"},
        {"*|S (n:1 5)", "Too few fields"},
        {"*|I (M1:G M1)", "Too few fields"},
        {"*|GROUND_NET", "Too few fields"},
        {"C1 n 0 1 $X=1", "lacks its y at line 3"},
        {"C1 n 0 1 $X=1 $Y=2 $l", "Field $l is too short at line 3"},
        {"*|S (n:1 1e9 nan)", "out of range"},
        {"M1 d g s b nch W=5", "out of range"},
        {"*|SX", "Unknown keyword *|SX at line 3\n"},
        {"*|DESIGN \"another\"", "DESIGN does not match .SUBCKT cell name!\n"},
    };
    for (const auto& [line, message] : cases) {
        const Outcome outcome = readBlock(std::string(line) + "\n*|NET next 0\n");
        EXPECT_THAT(outcome, ExitsWith(1)) << line;
        EXPECT_THAT(outcome.err, HasSubstr(message));
        EXPECT_NE(view("top").dbFindNetByName("next"), nullptr);
    }
}

TEST_F(Dspf, MissingBinaryAndCutFilesDoNoHarm)
{
    io_DSPFIn reader(tempPath("missing").c_str(), "work", nullptr, true, true, true, false, nullptr);
    reader.read();
    EXPECT_EQ(reader.cv(), nullptr);
    EXPECT_THAT(errors, ElementsAre(HasSubstr("Unable to open dspf file")));
    EXPECT_THAT(runSteps({"read-dspf", writeFile("binary", std::string("R\0\xff\n+\n*|S\0", 10))}),
                ExitsWith(1));

    const std::string whole = readFile(extracted);
    for (size_t size = 0; size < whole.size(); ++size)
        EXPECT_LE(runSteps({"read-dspf", writeFile("cut", whole.substr(0, size)), "--replace"}).status, 1);
    // Lines that lack one of their tokens, whichever it is.
    for (size_t start = 0; (start = whole.find_first_not_of(" \n", start)) != whole.npos;) {
        const size_t end = std::min(whole.find_first_of(" \n", start), whole.size());
        const std::string lacking = whole.substr(0, start) + whole.substr(end);
        EXPECT_LE(runSteps({"read-dspf", writeFile("lacking", lacking), "--replace"}).status, 1);
        start = end;
    }
}

TEST_F(Dspf, TheWriterLeavesAnEmptyFile)
{
    view("top");
    const std::string out = writeFile("out.dspf", "old");
    EXPECT_THAT(runSteps({"write-dspf", out}), Succeeds());
    EXPECT_EQ(readFile(out), "");
    EXPECT_THAT(runSteps({"write-dspf", tempPath("no/out.dspf")}), ExitsWith(1));
}

TEST_F(Dspf, Samples)
{
    REQUIRE_SAMPLES();
    const std::string file = sample("dspf/loadrail.dspf");
    const Outcome outcome = runSteps({"--quiet", "--keep-going", "read-dspf", file, "list"});
    EXPECT_THAT(outcome, ExitsWith(1));
    EXPECT_THAT(cppSplit(outcome.err, "\n"),
                ElementsAre(HasSubstr("Unknown keyword *|OPERATING_TEMPERATURE at line 3")));

    // What the file holds, counted line by line: its one net has nodes, pins and terminals, and all else
    // is elements. Each resistor is drawn, and the pin is labelled.
    std::set<std::string> nodes;
    size_t terminals = 0, resistors = 0, capacitors = 0, devices = 0, pins = 0;
    const std::string text = readFile(file);
    for (const std::string_view line : cppSplit(text, "\n")) {
        const auto tokens = cppSplit(line);
        if (tokens.empty())
            continue;
        const std::string_view first = tokens[0];
        if (first == "*|NET")
            nodes.emplace(tokens[1]);
        else if (first == "*|S" || first == "*|P" || first == "*|I")
            nodes.emplace(tokens[1].substr(1));
        terminals += first == "*|I";
        resistors += first[0] == 'R';
        capacitors += first[0] == 'C';
        devices += first[0] == 'X';
        if (first == ".SUBCKT")
            pins = tokens.size() - 2;
    }
    const size_t nets = pins + 1;
    EXPECT_THAT(outcome.out,
                HasSubstr(cppFormat("work loadrail layout shapes=%zu insts=%zu nets=%zu pins=%zu\n",
                                    resistors + 1, devices, nets, pins)));
    const net& rail = *view("loadrail").dbFindNetByName("VDD");
    EXPECT_EQ(rail.getNumSubNets(), nodes.size());
    EXPECT_EQ(rail.getNumInstPins(), terminals);
    EXPECT_EQ(network("loadrail").resistors.size(), resistors);
    EXPECT_EQ(network("loadrail").capacitors.size(), capacitors);
    EXPECT_EQ(node("loadrail", "0", "0").capacitors().size(), capacitors);
    EXPECT_EQ(network("loadrail").resistors.front().box, Rect(0, -375, 5000, 375));
    for (const inst* device : view("loadrail").insts())
        EXPECT_EQ(device->dbFindInstPinByName("d")->getNet(), &rail) << device->name();

    EXPECT_THAT(runSteps({"read-dspf", sample("dspf/rail.dspf")}).err, HasSubstr("No .SUBCKT found"));
}

} // namespace
