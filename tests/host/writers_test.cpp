// Every writer of the command, on a full disk and in a folder that does not exist.
#include "tests/support/support.h"

#include <filesystem>

namespace {

using namespace test;

using Writers = DbTest;

struct Writer {
    /// The steps that fill the database with something to write, then the writing step, with OUT for its
    /// file.
    Strings reading;
    Strings writing;
    /// How the file's name ends; for GDSII, .gz means gzip.
    std::string suffix;
    /// Whether the writer puts bytes in the file, so that a full disk can stop it.
    bool writesBytes = true;
};

TEST_F(Writers, ReportAFullDiskAndAMissingFolder)
{
    const std::string lef = sourcePath("examples/tiny.lef");
    const std::string map = sourcePath("examples/tiny.map");
    const std::string def = sourcePath("examples/tiny.def");
    const Strings design = {"read-lef", lef, "read-tech", "--layer-map", map, "read-def", def};
    // A layout in GDSII, made from the design, so that every layer it keeps has a stream number.
    const std::string gds = tempPath("in.gds");
    Strings making = design;
    making.insert(making.end(), {"--view", "layout", "write-gds", gds});
    ASSERT_THAT(runSteps(making), Succeeds());
    const Strings layout = {"read-gds", gds};
    const std::string cdl = writeFile("in.cdl", ".SUBCKT inv a y vdd vss\n"
                                                "M1 y a vss vss nch W=1u L=0.1u\n"
                                                "M2 y a vdd vdd pch W=1u L=0.1u\n"
                                                ".ENDS\n");
    const std::string hierarchy = writeFile("hierarchy.cdl", ".SUBCKT top a\n.ENDS\n");
    const std::string verilog = writeFile("in.v", "module top(a, y); input a; output y; endmodule\n");
    const std::string edif =
        writeFile("in.edf", "(edif t (edifVersion 2 0 0) (edifLevel 0) (keywordMap (keywordLevel 0))\n"
                            " (library chip (edifLevel 0) (technology (numberDefinition))\n"
                            "  (cell top (cellType GENERIC) (view schematic (viewType SCHEMATIC)\n"
                            "   (interface (port a (direction INPUT))) (contents)))))\n");
    const std::string dspf = sourcePath("tests/translators/dspf/extracted.dspf");

    const Writer writers[] = {
        {layout, {"write-gds", "OUT"}, ""},
        {layout, {"write-gds", "OUT"}, ".gz"},
        {layout, {"write-oasis", "OUT"}, ""},
        {layout, {"write-oasis", "OUT", "--cblock"}, ""},
        {layout, {"write-dxf", "OUT"}, ""},
        {design, {"write-lef", "OUT"}, ""},
        {design, {"write-def", "OUT"}, ""},
        {{"read-cdl", cdl}, {"write-cdl", "OUT", "--cell", "inv"}, ""},
        {{"read-cdl", hierarchy}, {"write-hnl", "OUT", "--cell", "top", "--view", "netlist"}, ""},
        {{}, {"flatten-cdl", cdl, "OUT", "--top", "inv"}, ""},
        {{"read-verilog", verilog}, {"write-verilog", "OUT", "--cell", "top"}, ""},
        {{"read-edif", edif, "library", "chip"}, {"write-edif", "OUT", "--cell", "top"}, ""},
        // The DSPF writer leaves its file empty, so only the missing folder can stop it.
        {{"read-dspf", dspf}, {"write-dspf", "OUT"}, "", false},
    };
    int count = 0;
    for (const Writer& writer : writers) {
        Strings targets = {tempPath("no/such/folder/out" + writer.suffix)};
        if (writer.writesBytes) {
            targets.push_back(tempPath("full" + std::to_string(++count) + writer.suffix));
            std::filesystem::create_symlink("/dev/full", targets.back());
        }
        const auto run = [&](const std::string& target) {
            db::closeLibs();
            Strings steps = writer.reading;
            for (const std::string& word : writer.writing)
                steps.push_back(word == "OUT" ? target : word);
            return std::pair(runSteps(steps), testing::PrintToString(steps));
        };
        // The same steps succeed where the file can be written, so it is the file that stops them.
        const auto [written, steps] = run(tempPath("out" + std::to_string(count) + writer.suffix));
        EXPECT_THAT(written, Succeeds()) << steps;
        for (const std::string& target : targets) {
            const auto [outcome, failing] = run(target);
            EXPECT_THAT(outcome, ExitsWith(1)) << failing;
            EXPECT_FALSE(outcome.err.empty()) << failing;
        }
    }
}

} // namespace
