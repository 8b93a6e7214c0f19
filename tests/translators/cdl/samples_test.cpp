/*
 * Carries sample netlists through the read, write and flatten steps and checks that the circuit
 * survives. The database lives on between the runSteps calls of a test, so a test can read once
 * and write several times, or look up the library afterwards. Results are compared as text
 * outlines, or by compareNetlists and sameCircuit, which answer "same" with a number of devices.
 * Since write-cdl puts out the one cell it is given, tests of cells with calls add the definitions
 * of the masters before they compare.
 */
#include "tests/translators/cdl/cdlSupport.h"

namespace {

using namespace test;
using testing::HasSubstr;

// The steps write to this one path, so a test that needs an earlier result must copy or read it
// before the next write.
struct CdlSamples : DbTest {
    const std::string out = tempPath("out.cdl");

    /// The subcircuit `cell` of a netlist, as it is written there.
    static std::string subcktText(const std::string& netlist, const std::string& cell)
    {
        // The blank after the name keeps a cell from matching a longer name that starts the same
        // way. The search heeds case, and a cell that is not there makes substr throw, which fails
        // the test.
        const size_t start = netlist.find(".SUBCKT " + cell + ' ');
        // The text stops before .ENDS and gets a plain one, so a name after the original .ENDS is
        // dropped.
        return netlist.substr(start, netlist.find(".ENDS", start) - start) + ".ENDS\n";
    }
};

/// A line for each subcircuit, with its pins and the names of its elements, from the text alone.
Strings outlineOfFile(const std::string& path)
{
    Strings outline;
    bool isInHeader = false;
    // A + line counts as a statement of its own here. It adds pins while the header is open; after
    // the first element it carries that element's nodes or parameters and adds nothing. A file
    // must open a .subckt before its first element, since outline.back() needs a line to add to.
    for (const std::string& statement : statementsIn(path)) {
        const std::vector<std::string_view> words = cppSplit(statement);
        if (cppIsEqualNoCase(words[0], ".subckt")) {
            outline.push_back(statement.substr(words[0].size() + 1));
            isInHeader = true;
        } else if (words[0] == "+") {
            outline.back() += isInHeader ? statement.substr(1) : "";
        } else if (statement[0] != '.') {
            outline.back().append(" ").append(words[0]);
            isInHeader = false;
        }
    }
    // Sorting makes the order of the subcircuits irrelevant, but pins and elements within a line
    // must still be in the order of the file.
    std::ranges::sort(outline);
    return outline;
}

Strings outlineOfLibrary(const cdb::library& lib)
{
    Strings outline;
    for (const cdb::cellView* view : lib.cellViews()) {
        // Views without a pinorder, such as the symbols made for device models, have no .subckt in
        // the file to match.
        if (!view->dbFindProp("pinorder"))
            continue;
        std::string& line = outline.emplace_back(view->cellName());
        for (const Strings& names : {namesOf(view->pins()), namesOf(view->insts())}) {
            for (const std::string& name : names)
                line += ' ' + name;
        }
    }
    std::ranges::sort(outline);
    return outline;
}

TEST_F(CdlSamples, EveryFileComesInWithItsSubcircuitsPinsAndDevices)
{
    REQUIRE_SAMPLES();
    for (const std::string& path : samplesIn("cdl")) {
        // Each file goes into a library named after its path, so that cells of the same name in
        // two samples do not mix.
        EXPECT_THAT(runSteps({"library", path, "read-cdl", path}), Succeeds());
        EXPECT_EQ(outlineOfLibrary(*db::getLibByName(path)), outlineOfFile(path)) << path;
    }
}

TEST_F(CdlSamples, ACellOfTransistorsIsWrittenBackWithItsSizes)
{
    REQUIRE_SAMPLES();
    const std::string cell = "sg13g2_dfrbp_1";
    const std::string library = sample("cdl/sg13g2_stdcell.cdl");
    ASSERT_THAT(runSteps({"read-cdl", library, "write-cdl", out, "--cell", cell}), Succeeds());
    const std::string original = writeFile("original.cdl", subcktText(readFile(library), cell));
    EXPECT_EQ(compareNetlists(original, out, cell), "same 34");

    std::string longer = readFile(out);
    // Shows that the comparison sees sizes: one length changed from 130 to 140 must be enough for
    // "different". If the text is not found, replace throws and the test fails.
    longer.replace(longer.find("l=130"), 5, "l=140");
    EXPECT_EQ(compareNetlists(original, writeFile("longer.cdl", longer), cell), "different");
}

TEST_F(CdlSamples, ACellWrittenAndReadAgainIsWrittenTheSame)
{
    REQUIRE_SAMPLES();
    const std::string again = tempPath("again.cdl");
    for (const auto& [file, cell, devices] : {std::tuple{"sg13g2_stdcell.cdl", "sg13g2_dfrbp_1", "same 34"},
                                              {"sg13g2_io.cdl", "sg13g2_RCClampResistor", "same 26"}}) {
        const std::string library = sample(std::string("cdl/") + file);
        // The switch to the library "again" makes the second read depend on the written file
        // alone, not on the cells already in the database.
        ASSERT_THAT(runSteps({"read-cdl", library, "write-cdl", out, "--cell", cell, "library", "again",
                              "read-cdl", out, "write-cdl", again, "--cell", cell}),
                    Succeeds());
        EXPECT_EQ(withoutStamps(again), withoutStamps(out)) << file;
        const std::string original = writeFile("original.cdl", subcktText(readFile(library), cell));
        EXPECT_EQ(compareNetlists(original, again, cell), devices) << file;
    }
}

TEST_F(CdlSamples, ACellOfCallsIsWrittenBackWithItsMasters)
{
    REQUIRE_SAMPLES();
    const std::string library = sample("cdl/sky130hd.cdl");
    ASSERT_THAT(runSteps({"read-cdl", library}), Succeeds());
    std::string original;
    std::string written;
    // The first four are the masters that macro_sparecell calls. They are gathered on both sides,
    // so that the comparison can go down to the 22 transistors.
    for (const std::string name : {"conb_1", "nand2_2", "nor2_2", "inv_2", "macro_sparecell"}) {
        ASSERT_THAT(runSteps({"write-cdl", out, "--cell", "sky130_fd_sc_hd__" + name}), Succeeds());
        written += readFile(out);
        original += subcktText(readFile(library), "sky130_fd_sc_hd__" + name);
    }
    EXPECT_EQ(compareNetlists(writeFile("original.cdl", original), writeFile("written.cdl", written),
                              "sky130_fd_sc_hd__macro_sparecell"),
              "same 22");
}

TEST_F(CdlSamples, CellsOfTheKitsTransistorsAreWrittenBackWithEveryCall)
{
    REQUIRE_SAMPLES();
    const std::string sram = sample("cdl/sky130_sram_1kbyte_1rw1r_8x1024_8.lvs.sp");
    std::string transistors;
    // Gives the kit's transistors a definition with one device each. The same text goes before
    // both netlists, so calls of them count as devices.
    for (const char* model : {"special_nfet_latch", "special_pfet_pass", "nfet_01v8", "pfet_01v8"})
        transistors += cppFormat(".SUBCKT sky130_fd_pr__%s d g s b\nM0 d g s b %s\n.ENDS\n", model, model);
    // Another subcircuit makes one of the transistors the model of an M line.
    const std::string other =
        writeFile("other.cdl", ".subckt other d g s b\nM1 d g s b sky130_fd_pr__pfet_01v8\n.ends\n");
    // The order is the point: pfet_01v8 is first met as the model of an M line, and the X lines of
    // the SRAM that call it must still be written as X lines with their parameters.
    ASSERT_THAT(runSteps({"read-cdl", other, "read-cdl", sram}), Succeeds());
    for (const auto& [cell, devices] :
         {std::pair{"sky130_fd_bd_sram__openram_dp_cell", "same 16"}, {"pinv_dec", "same 2"}}) {
        ASSERT_THAT(runSteps({"write-cdl", out, "--cell", cell}), Succeeds());
        const std::string original =
            writeFile("original.cdl", transistors + subcktText(readFile(sram), cell));
        EXPECT_EQ(compareNetlists(original, writeFile("written.cdl", transistors + readFile(out)), cell),
                  devices);
    }
    // The file now holds pinv_dec, the last cell of the loop.
    EXPECT_THAT(statementsIn(out),
                testing::Contains("Xpinv_pmos Z A vdd vdd sky130_fd_pr__pfet_01v8 m=1 w=1.12e-06 l=1.5e-07"));
}

TEST_F(CdlSamples, TheFlatIhpSramIsTheSameCircuit)
{
    REQUIRE_SAMPLES();
    const std::string top = "RM_IHPSG13_1P_256x8_c3_bm_bist";
    const std::string original = sample("cdl/" + top + ".cdl");
    ASSERT_THAT(runSteps({"flatten-cdl", original, out, "--top", top}), Succeeds());
    EXPECT_EQ(sameCircuit(original, out, top), "same 22951");
    EXPECT_EQ(compareNetlists(original, out, top), "same 22951");
}

TEST_F(CdlSamples, TheFlatSky130SramKeepsTheTransistorsThatOnlyTheKitDefines)
{
    REQUIRE_SAMPLES();
    const std::string top = "sky130_sram_1kbyte_1rw1r_8x1024_8";
    const std::string sram = sample("cdl/" + top + ".lvs.sp");
    // Without the kit the flattener succeeds but warns of each of the four transistors, and leaves
    // their calls in the flat netlist.
    const Outcome undefined = runSteps({"flatten-cdl", sram, out, "--top", top});
    ASSERT_THAT(undefined, Succeeds());

    std::string transistors;
    for (const char* model : {"special_nfet_latch", "special_pfet_pass", "nfet_01v8", "pfet_01v8"}) {
        EXPECT_THAT(undefined.err,
                    HasSubstr(cppFormat("warning: Can't find master sky130_fd_pr__%s for", model)));
        transistors += cppFormat(".SUBCKT sky130_fd_pr__%s d g s b\nM0 d g s b %s\n.ENDS\n", model, model);
    }
    // The calls in the flat netlist are those of the hierarchical one, once the kit defines their masters.
    const std::string flatWithKit = writeFile("flatWithKit.cdl", transistors + readFile(out));
    const std::string original = writeFile("original.cdl", transistors + readFile(sram));
    EXPECT_EQ(compareNetlists(original, flatWithKit, top), "same 142694");

    // With the kit's definitions in the input the flattener can go down to the devices. This
    // overwrites the first flat netlist, which was copied into flatWithKit before.
    ASSERT_THAT(runSteps({"flatten-cdl", original, out, "--top", top}), Succeeds());
    EXPECT_EQ(compareNetlists(original, out, top), "same 142694");
}

} // namespace
