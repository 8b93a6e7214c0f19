// Whole files, with KLayout as the judge.
#include "tests/translators/lefdef/lefDefTest.h"

#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace test;
using namespace testing;

namespace {

/// LEF files, and then perhaps a DEF file.
using Files = Strings;

// The steps keep the order of the files, so a technology LEF has to come before its cells and the
// DEF after both. A name that does not end in .def is read as LEF.
Strings reading(const Files& files)
{
    Strings steps;
    for (const std::string& file : files)
        steps = steps + Strings{file.ends_with(".def") ? "read-def" : "read-lef", file};
    return steps;
}

std::string joined(const Files& files)
{
    std::string text;
    for (const std::string& file : files)
        text += (text.empty() ? "" : ",") + file;
    return text;
}

// The variables choose the task: with "second" the script compares two comma-separated lists of
// files and prints "same" if they agree, and with "map" and "gds" it writes the first list out as
// GDSII.
Outcome judge(const Files& first, const Strings& variables)
{
    return runKLayout("tests/translators/lefdef/judge.py", Strings{"first=" + joined(first)} + variables);
}

// The technology comes first and the cells last; callers rely on this with front() and back().
Files sky130()
{
    return {sample("lefdef/sky130_fd_sc_hd.tlef"), sample("lefdef/sky130_fd_sc_hd_merged.lef")};
}

size_t occurrences(const std::string& text, const std::string& word)
{
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

/// Each net that the section NETS or SPECIALNETS of a DEF text holds, with the pins that it names there.
std::map<std::string, std::set<std::string>> netsIn(const std::string& def, const std::string& section)
{
    // The line break and the blank keep NETS from matching in SPECIALNETS or END NETS. The section
    // has to be in the text, as substr throws when find gives npos.
    const size_t begin = def.find('\n' + section + ' ');
    std::istringstream words(def.substr(begin, def.find("END " + section, begin) - begin));
    std::map<std::string, std::set<std::string>> nets;
    std::string word;
    std::string net;
    // A net is entered when its name is read, so one without pins is still in the map. For "- v (
    // PIN v ) ( u A ) ;" the result is v with the one pin v: terminals of components are passed
    // over, and the semicolon closes the net.
    while (words >> word) {
        if (net.empty() && word == "-" && words >> net)
            nets[net];
        else if (word == ";")
            net.clear();
        else if (word == "PIN" && !net.empty() && words >> word)
            nets[net].insert(word);
    }
    return nets;
}

// Checks in two ways: our own files must read back to the same text and connections, and KLayout
// must see the same shapes in them as in the originals. The helpers write under fixed names in the
// temporary directory, so a later call replaces the files of an earlier one.
class LefDefJudged : public LefDefTest {
protected:
    /// Reads into an empty database.
    static Outcome run(const Files& files, const Strings& steps)
    {
        // Without this, cells and vias of an earlier run could fill in for something that the
        // files under test lack.
        db::closeLibs();
        return runSteps(reading(files) + steps);
    }

    /// A copy whose points have no extensions of their own.
    std::string withoutExtensions(const std::string& def) const
    {
        // Turns ( 0 0 20 ) into ( 0 0 ), and takes * for a coordinate as well. A RECT with four
        // numbers in its parentheses does not match.
        static const std::regex extended(R"(\( ([-*\d]+ [-*\d]+) \d+ \))");
        return writeFile("plain.def", std::regex_replace(readFile(def), extended, "( $1 )"));
    }

    /// The net of each terminal and pin in the one design of the library.
    static std::map<std::string, std::string> connections()
    {
        // The design is taken to be the last cell view, so the DEF must have been read last. A
        // terminal's key is the instance and the pin with a blank between them, a pin's key its
        // name alone.
        std::map<std::string, std::string> nets;
        for (const cdb::net* net : lib().cellViews().back()->nets()) {
            for (const cdb::instPin* terminal : net->instPins())
                nets[std::string(terminal->getInst()->name()) + ' ' + terminal->name()] = net->name();
            for (const cdb::pin* pin : net->pins())
                nets[pin->name()] = net->name();
        }
        return nets;
    }

    // Reads and writes the design twice. The second text must equal the first, which shows that
    // the writer's output is stable; the connections and the judge then tie it to the original,
    // since a loss in the first pass would repeat itself in the second.
    void expectDefRoundTrip(const Files& lefs, const std::string& def)
    {
        SCOPED_TRACE(def);
        const std::string once = tempPath("once.def");
        const Outcome first = run(lefs + Files{def}, {"write-def", once});
        ASSERT_THAT(first, Succeeds());
        EXPECT_THAT(first.err, Not(HasSubstr("does not equal expected")));
        EXPECT_THAT(readFile(once), Not(ContainsRegex("\n *\n"))) << "a line of nothing but blanks";
        for (const char* section : {"SPECIALNETS", "NETS"})
            EXPECT_TRUE(netsIn(readFile(once), section) == netsIn(readFile(def), section)) << section;
        // Copied into strings now, because the next run closes the libraries.
        const auto original = connections();
        EXPECT_THAT(original, Not(IsEmpty()));

        ASSERT_THAT(run(lefs + Files{once}, {"write-def", tempPath("twice.def")}), Succeeds());
        EXPECT_TRUE(connections() == original);
        // Compared inside EXPECT_TRUE, so that a difference does not print two whole files.
        EXPECT_TRUE(bodyOf(once) == bodyOf(tempPath("twice.def")));
        EXPECT_EQ(judge(lefs + Files{withoutExtensions(def)}, {"second=" + joined(lefs + Files{once})}).out,
                  "same\n");
    }

    // The second pass reads the written file alone, so that file has to carry the technology as
    // well as the cells of all the inputs.
    void expectLefRoundTrip(const Files& lefs)
    {
        SCOPED_TRACE(lefs.back());
        const std::string once = tempPath("once.lef");
        ASSERT_THAT(run(lefs, {"write-lef", once}), Succeeds());
        ASSERT_THAT(run({once}, {"write-lef", tempPath("twice.lef")}), Succeeds());
        const std::string written = bodyOf(once);
        EXPECT_TRUE(written == bodyOf(tempPath("twice.lef")));
        // Counts in the last input file, which therefore has to be the one with the macros. The
        // line break in front lets a MACRO on its very first line count too.
        for (const char* words : {"\nMACRO ", "  PIN ", "DIRECTION INOUT", "DIRECTION OUTPUT", "USE POWER"})
            EXPECT_EQ(occurrences(written, words), occurrences('\n' + readFile(lefs.back()), words)) << words;
        EXPECT_EQ(judge(lefs, {"second=" + once}).out, "same\n");
    }

    /// KLayout, reading as it does by default, finds the same in `def` with our LEF as with `lefs`, and the
    /// same again in our DEF with our LEF. Our DEF has each net in the sections that `def` has it in.
    void expectOurFilesStandIn(const Files& lefs, const std::string& def)
    {
        SCOPED_TRACE(lefs.back());
        const std::string lef = tempPath("ours.lef");
        const std::string ours = tempPath("ours.def");
        ASSERT_THAT(run(lefs + Files{def}, {"write-lef", lef, "write-def", ours}), Succeeds());
        for (const char* section : {"SPECIALNETS", "NETS"})
            EXPECT_TRUE(netsIn(readFile(ours), section) == netsIn(readFile(def), section)) << section;
        const std::string plain = withoutExtensions(def);
        // The first round changes the LEF alone, the second the DEF as well, so a failure tells
        // which of our files is at fault.
        for (const std::string& second : {plain, ours}) {
            // KLayout warns first of a FOREIGN that names another cell.
            EXPECT_THAT(judge(lefs + Files{plain}, {"second=" + lef + ',' + second, "foreign=1"}).out,
                        EndsWith("same\n"))
                << second;
        }
    }

    /// Without a GDSII file of `cells`, the abstracts stand in for them.
    void expectStreamOut(const Files& files, const std::string& map, const std::string& top,
                         const std::string& cells = "")
    {
        // The cells are read before the LEF and the DEF, so that their layouts exist when the
        // masters are chosen. "layout,abstract" then takes a layout where there is one and the
        // abstract otherwise.
        const Strings readCells = cells.empty() ? Strings() : Strings{"read-gds", cells};
        // The DEF has to be the last of the files, and the LEF files are those before it.
        const Files lefs(files.begin(), files.end() - 1);
        db::closeLibs();
        ASSERT_THAT(
            runSteps(readCells + reading(lefs) +
                     Strings{"read-tech", "--layer-map", map, "read-def", files.back(), "--master-views",
                             "layout,abstract", "write-gds", tempPath("ours.gds"), "--cells", top}),
            Succeeds());
        // KLayout gets the same cells, or its output would show other masters than ours.
        const Strings withCells = cells.empty() ? Strings() : Strings{"cells=" + cells};
        ASSERT_THAT(judge(files, withCells + Strings{"map=" + map, "gds=" + tempPath("theirs.gds")}),
                    Succeeds());
        EXPECT_TRUE(sameLayout(tempPath("ours.gds"), tempPath("theirs.gds"), {"top=" + top, "texts=none"}));
    }
};

TEST_F(LefDefJudged, EveryFeatureSurvivesARoundTrip)
{
    expectDefRoundTrip({fixture("features.lef")}, fixture("features.def"));
    expectLefRoundTrip({fixture("features.lef")});
}

TEST_F(LefDefJudged, RealDesignsSurviveARoundTrip)
{
    REQUIRE_SAMPLES();
    for (const std::string name : {"scanchain", "scan_controller", "spare_logic_block"})
        expectDefRoundTrip(sky130(), sample("lefdef/" + name + ".def"));
}

TEST_F(LefDefJudged, RealLibrariesSurviveARoundTrip)
{
    // Needs no samples, and so comes before REQUIRE_SAMPLES.
    expectLefRoundTrip({"/usr/share/qflow/tech/osu018/osu018_stdcells.lef"});
    REQUIRE_SAMPLES();
    const std::string ihp = sample("lefdef/sg13g2_tech.lef");
    expectLefRoundTrip(sky130());
    expectLefRoundTrip({sky130().front(), sample("lefdef/scanchain_macro.lef")});
    expectLefRoundTrip({ihp, sample("lefdef/sg13g2_stdcell.lef")});
    expectLefRoundTrip({ihp, sample("lefdef/RM_IHPSG13_1P_256x8_c3_bm_bist.lef")});
    expectLefRoundTrip({sample("lefdef/gscl45nm.lef")});
}

TEST_F(LefDefJudged, OurLefAndDefStandInForTheirsWithOrWithoutForeignCells)
{
    // INV has no FOREIGN, and PAD names itself at its outline's corner.
    const std::string lef = readFile(fixture("features.lef"));
    expectOurFilesStandIn({fixture("features.lef")}, fixture("features.def"));
    // Now the FOREIGN has another name, offset and orientation than the cell, and our files must
    // still place it the same.
    const std::string elsewhere =
        std::regex_replace(lef, std::regex("FOREIGN PAD -0.1 -0.2"), "FOREIGN pad_io 0.5 1.5 FS");
    expectOurFilesStandIn({writeFile("elsewhere.lef", elsewhere)}, fixture("features.def"));

    REQUIRE_SAMPLES();
    // One cell in 441 has no FOREIGN.
    expectOurFilesStandIn(sky130(), sample("lefdef/scanchain.def"));
    // Takes the FOREIGN out of every macro, the opposite of the case before.
    const std::string none =
        std::regex_replace(readFile(sky130().back()), std::regex("\n *FOREIGN [^\n]*"), "");
    expectOurFilesStandIn({sky130().front(), writeFile("none.lef", none)}, sample("lefdef/scanchain.def"));
}

TEST_F(LefDefJudged, StreamsOutWithAbstracts)
{
    expectStreamOut({sourcePath("examples/tiny.lef"), sourcePath("examples/tiny.def")},
                    sourcePath("examples/tiny.map"), "and2");
    expectStreamOut({fixture("features.lef"), fixture("features.def")}, fixture("features.map"), "top");
}

TEST_F(LefDefJudged, StreamsOutARealDesignWithItsCells)
{
    REQUIRE_SAMPLES();
    // Each line gives a layer, a purpose, and the GDSII layer and datatype: li1 net goes to 67/20.
    // Pins of met2 and above have datatype 16, apart from the wires.
    const std::string map = writeFile("sky130.map", "li1 net 67 20\nmcon net 67 44\n"
                                                    "met1 net 68 20\nvia net 68 44\n"
                                                    "met2 net 69 20\nvia2 net 69 44\nmet2 pin 69 16\n"
                                                    "met3 net 70 20\nvia3 net 70 44\nmet3 pin 70 16\n"
                                                    "met4 net 71 20\nvia4 net 71 44\nmet4 pin 71 16\n");
    // The block's own GDSII file holds its cells; under another name, the design does not meet its finished
    // self.
    const std::string def = std::regex_replace(readFile(withoutExtensions(sample("lefdef/scanchain.def"))),
                                               std::regex("DESIGN scanchain"), "DESIGN chip");
    // The cells must come from the GDSII file here, as they are to appear with their full layout.
    expectStreamOut(sky130() + Files{writeFile("chip.def", def)}, map, "chip", sample("gds/scanchain.gds"));
}

TEST_F(LefDefJudged, StreamsOutCellsOfCoarserUnitsAtTheirSize)
{
    const std::string tiny = sourcePath("examples/tiny.lef");
    const std::string map = sourcePath("examples/tiny.map");
    // The cells' layout differs from their abstracts, so that a cell in the output shows where it came from.
    const int base = tech().createLayer("base", "drawing");
    tech().addLayerGDSPair(base, {20, 0});
    view("INV").dbCreateRect({0, 0, 1200, 3200}, base);
    view("NAND2").dbCreateRect({0, 0, 1600, 3200}, base);
    const std::string cells = tempPath("cells.gds");
    ASSERT_THAT(runSteps({"write-gds", cells}), Succeeds());
    // Sizes in a LEF are in microns, so this changes the units of the library but not the cells.
    const std::string lef =
        writeFile("fine.lef", std::regex_replace(readFile(tiny), std::regex("MICRONS 1000"), "MICRONS 2000"));

    // The cells are to come back from the GDSII file, not from the library they were drawn in.
    db::closeLibs();
    const std::string ours = tempPath("ours.gds");
    ASSERT_THAT(runSteps({"read-gds", cells, "read-lef", lef, "read-tech", "--layer-map", map, "read-def",
                          fixture("fine.def"), "write-gds", ours}),
                Succeeds());
    // The LEF made the library finer after the cells were read, so their coordinates have to be
    // scaled with it; taken over as plain numbers, the cells would come out too small.
    EXPECT_EQ(lib().dbuPerUU(), 2000);
    const std::string theirs = tempPath("theirs.gds");
    ASSERT_THAT(judge({lef, fixture("fine.def")}, {"cells=" + cells, "map=" + map, "gds=" + theirs}),
                Succeeds());
    const Outcome verdict = runKLayoutTool("strmxor", {ours, theirs});
    EXPECT_THAT(verdict, Succeeds());
    EXPECT_THAT(verdict.out, HasSubstr("No differences found"));
}

} // namespace
