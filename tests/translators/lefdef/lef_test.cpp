/*
 * Runs the read-lef and write-lef steps on short LEF texts and a fixture, then compares the
 * database, the messages or the written text with what is expected. LefIn cases look up the
 * layers, vias, rules and views that a read left behind. LefOut cases fill the library first and
 * compare what written() returns. Steps within a case share one library, so tables whose rows
 * would disturb each other call db::closeLibs() in between.
 */
#include "tests/translators/lefdef/lefDefTest.h"
#include "translators/lefdef/io_LefOut.h"

#include <cstring>

using namespace test;
using namespace testing;
using cdb::Rect;

namespace {

class LefIn : public LefDefTest {
protected:
    // The purpose is part of the key: one LEF layer name has entries for "net", "pin" and
    // "boundary", which can differ in type. The result refers into the current technology, so look
    // it up again once the libraries are closed.
    static const cdb::Layer& layer(const char* name, const char* purpose = "net")
    {
        return tech().layerTable(tech().getLayerNum(name, purpose));
    }
};

class LefOut : public LefDefTest {
protected:
    // Returns the text from VERSION on, without the leading comments, which differ between runs. A
    // failed step is recorded by EXPECT and does not stop the helper from reading the file.
    std::string written(const Strings& flags = {})
    {
        EXPECT_THAT(runSteps(Strings{"write-lef", tempPath("out.lef")} + flags), Succeeds());
        return bodyOf(tempPath("out.lef"));
    }
};

TEST_F(LefIn, ReadsTheTechnology)
{
    tech().addStipple("zagl", {});
    ASSERT_THAT(runSteps({"read-lef", fixture("features.lef")}), Succeeds());

    const cdb::Layer& m1 = layer("M1");
    EXPECT_EQ(std::tuple(m1.type, m1.width, m1.spacing, m1.pitch),
              std::tuple(lyrType::Routing, 100, 110, 200));
    EXPECT_EQ(std::tuple(m1.resistance, m1.areaCap, m1.stippleName), std::tuple(0.125, 2.5e-5, "zagl"));
    EXPECT_EQ(layer("M2", "pin").direction, db_RouteDir::Vertical);
    EXPECT_EQ(layer("V1", "boundary").type, lyrType::Boundary);
    EXPECT_EQ(layer("V1").fillType, lyrFillType::Cross);
    EXPECT_EQ(layer("poly", "pin").type, lyrType::Other);
    // A HalfWidth stroke has ends of half its width, here 100 / 2 = 50 on both sides.
    EXPECT_EQ(lib().segParams.at(0).stroke, (cdb::Stroke{100, cdb::PathStyle::HalfWidth, 50, 50}));

    const cdb::via& via = *lib().getViaByName("V12");
    EXPECT_EQ(std::tuple(via.getViaDefault(), via.resistance, via.layers().size()),
              std::tuple(true, 1.5, 3U));
    EXPECT_FALSE(lib().getViaByName("wide12")->getViaDefault());
    EXPECT_EQ(lib().getViaByName("wide12")->ruleName, "wide");

    const cdb::nonDefRule& rule = *lib().getNonDefRule("wide");
    EXPECT_EQ(rule.layers[0].spacing, 300);
    EXPECT_EQ(std::tuple(rule.layers[1].width, rule.layers[1].spacing), std::tuple(400, 0));
    EXPECT_EQ(view("core", "site").getBoundary(), Rect(0, 0, 200, 1600));
}

TEST_F(LefIn, ReadsMacros)
{
    ASSERT_THAT(runSteps({"read-lef", fixture("features.lef")}), Succeeds());
    const cdb::cellView& inv = view("INV", "abstract");
    EXPECT_STREQ(inv.dbGetStringProp("symmetry"), "X Y R90 ");
    // Port shapes land on the "pin" purpose of their layer and obstructions on "boundary", so the
    // two can be queried apart.
    EXPECT_THAT(describe(inv.dbFindPinByName("A")->ports()),
                ElementsAre("M1:pin 100 500 300 900", "M1:pin 100 1100 300 1300", "M2:pin 0 0 400 400"));
    EXPECT_THAT(describe(inv.shapes(tech().getLayerNum("M1", "boundary"))),
                ElementsAre("M1:boundary 400 100 600 1500"));
    EXPECT_EQ(inv.dbFindPinByName("D[0]")->direction(), db_PinDirection::OutputTristate);
    EXPECT_EQ(inv.dbFindNetByName("VDD")->use(), cdb::SignalUse::Power);
    EXPECT_EQ(inv.dbFindPinByName("VDD")->pinShape(), cdb::PinShape::Abutment);
    EXPECT_EQ(inv.getLpp(cdb::Layer::Text)->size(), 3U);

    EXPECT_STREQ(view("PAD", "abstract").dbGetStringProp("class"), "PAD INOUT");
    EXPECT_EQ(view("PAD", "abstract").getBoundary(), Rect(-100, -200, 2900, 4800));
}

TEST_F(LefIn, LabelsFollowTheOptions)
{
    const auto macro = [](const std::string& name) {
        return "MACRO " + name + " PIN A PORT LAYER m ; RECT 0 0 1 1 ; RECT 2 0 3 1 ; END END A END " + name;
    };
    readLef(macro("none"), {"--no-labels"});
    readLef(macro("all"), {"--label-all-shapes", "--metal-labels"});
    EXPECT_EQ(view("none", "abstract").getNumShapes(), 2U);
    // A label sits at the centre of its rectangle: 2 to 3 microns in x gives 2500 at 1000 units
    // per micron, and 0 to 1 in y gives 500.
    EXPECT_THAT(describe(view("all", "abstract").shapes(tech().getLayerNum("m", "text"))),
                ElementsAre("m:text 500 500 500 500", "m:text 2500 500 2500 500"));
}

TEST_F(LefIn, DistancesLandInTheUnitsOfTheTargetLibrary)
{
    const std::string metal = "LAYER m TYPE ROUTING ; WIDTH 0.1 ;"
                              "PROPERTY LEF58_WIDTHTABLE \"WIDTHTABLE 0.0699 0.14 WRONGDIRECTION ;\" ; END m";
    // At 2000 units per micron 0.0699 becomes 139.8, rounded to 140; at 1000 it is 69.9, rounded
    // to 70. Truncation would give 139 and 69. A LEF with only 100 units does not coarsen the
    // library, which stays at 1000.
    const struct {
        const char* units;
        int dbuPerUU, width, wrongWayWidth;
    } cases[] = {
        {"UNITS DATABASE MICRONS 2000 ; END UNITS ", 2000, 200, 140},
        {"", 1000, 100, 70},
        {"UNITS DATABASE MICRONS 100 ; END UNITS ", 1000, 100, 70},
    };
    for (const auto& c : cases) {
        db::closeLibs();
        ASSERT_THAT(readLef(c.units + metal), Succeeds());
        EXPECT_EQ(std::tuple(lib().dbuPerUU(), layer("m").width, layer("m").wrongWayWidth),
                  std::tuple(c.dbuPerUU, c.width, c.wrongWayWidth));
    }
}

TEST_F(LefIn, UnitsNeverChangeTheSizeOfWhatTheLibraryHolds)
{
    // The library already holds macro a at 1000 units when the second file states its own. Going
    // to 2000 doubles each stored number exactly, while 1500 would multiply by 1.5 and leave
    // fractions, so it is refused with status 1. Zero, a negative number and one beyond 32 bits
    // are refused as bad, with their line.
    const struct {
        const char* units;
        int status, dbuPerUU;
        const char* said;
    } cases[] = {
        {"2000", 0, 2000,
         "LEF UNITS 2000 greater than library dbuPerUU 1000, setting library to LEF UNITS\n"},
        {"1500", 1, 1000,
         "Library work keeps 1000 database units per user unit: what it holds cannot be "
         "rescaled exactly to 1500\n"},
        {"100000000000", 1, 1000,
         "in.lef, line 1: Bad LEF UNITS DATABASE MICRONS 100000000000, library work keeps its 1000"},
        {"0", 1, 1000, "in.lef, line 1: Bad LEF UNITS DATABASE MICRONS 0,"},
        {"-2000", 1, 1000, "in.lef, line 1: Bad LEF UNITS DATABASE MICRONS -2000,"},
    };
    for (const auto& c : cases) {
        db::closeLibs();
        ASSERT_THAT(readLef("MACRO a SIZE 1 BY 2 ; END a"), Succeeds());
        const Outcome outcome = readLef(std::string("UNITS DATABASE MICRONS ") + c.units +
                                        " ; END UNITS MACRO b SIZE 1 BY 2 ; END b");
        EXPECT_THAT(outcome, ExitsWith(c.status)) << c.units;
        // One message, and the true one.
        EXPECT_THAT(outcome.err, HasSubstr(c.said));
        EXPECT_EQ(std::ranges::count(outcome.err, '\n'), 1) << outcome.err;
        EXPECT_EQ(lib().dbuPerUU(), c.dbuPerUU) << c.units;
        // Macro b is read after the UNITS statement, even a refused one, and must match a in
        // microns: 1 by 2 is 1000 by 2000, or 2000 by 4000 once the library has taken 2000.
        for (const char* macro : {"a", "b"})
            EXPECT_EQ(view(macro, "abstract").getBoundary(), Rect(0, 0, c.dbuPerUU, 2 * c.dbuPerUU)) << macro;
    }
}

TEST_F(LefIn, ADuplicateMacroIsSkippedUpToItsEnd)
{
    // The second macro a contains the END of its pin p. Skipping must pass that one and stop at
    // END a; the site behind it shows that reading resumes at the right word.
    const Outcome outcome = readLef("MACRO a SIZE 1 BY 1 ; END a\n"
                                    "MACRO a SIZE 2 BY 2 ; PIN p END p END a\n"
                                    "SITE s SIZE 1 BY 1 ; END s");
    EXPECT_THAT(outcome.err, HasSubstr("Ignoring duplicate definition of macro a\n"));
    EXPECT_EQ(view("a", "abstract").getBoundary(), Rect(0, 0, 1000, 1000));
    EXPECT_EQ(view("a", "abstract").getNumPins(), 0U);
    EXPECT_TRUE(lib().dbFindCellViewByName("s", "site"));
}

TEST_F(LefIn, ReportsWhatItDoesNotStore)
{
    // The rows share one library, so the macros have different names. The origin of macro f fits
    // by itself: 2147483 microns are 2147483000 units, 647 below the 32-bit limit. Its far edge
    // lies one micron on, at 2147484000, and does not fit.
    const std::pair<const char*, const char*> cases[] = {
        {"VIA v VIARULE r ; CUTSIZE 1 1 ; END v", "Via v has no layers!"},
        {"MACRO a FOREIGN a ; FOREIGN b ; END a", "More than one FOREIGN for macro a"},
        {"MACRO b PIN p END p END b", "LEF macro b : pin p has no port shapes!"},
        {"MACRO c OBS LAYER m ; PATH 0 0 1 0 ; END END c", "line 1: PATH in a macro is skipped"},
        {"MACRO d OBS VIA 0 0 none ; END END d", "via none not found"},
        {"MACRO e SIZE 1e9 BY 1 ; END e", "out of range"},
        {"MACRO f ORIGIN -2147483 0 ; SIZE 1 BY 1 ; END f", "beyond the coordinate range"},
        {"MACRO g\nSIZE -1 BY 2 ; END g", "in.lef, line 2: Negative SIZE -1 BY 2 of macro g\n"},
        {"SITE s SIZE 1 BY -2 ; END s", "in.lef, line 1: Negative SIZE 1 BY -2 of site s\n"},
        {"LAYER m TYPE ROUTING ; WIDTH -0.1 ; END m", "in.lef, line 1: Negative WIDTH -0.1 of layer m\n"},
        {"LAYER m TYPE ROUTING ;\n  MINWIDTH 0.1 ; SPACINGTABLE PARALLELRUNLENGTH 0 ;\n  BOGUS 1 2 ;\nEND m",
         "in.lef, line 3: Unknown LAYER statement BOGUS is skipped"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_THAT(readLef(text).err, HasSubstr(message));
    // The statements of layers that are not stored are no surprise.
    EXPECT_THAT(readLef(readFile(fixture("features.lef"))).err, Not(HasSubstr("Unknown")));
}

TEST_F(LefOut, WritesAMacro)
{
    // At 2000 units per micron 1.0005 is 2001 units, which three decimals cannot express, so this
    // number alone is written with four.
    readLef("UNITS DATABASE MICRONS 2000 ; END UNITS MACRO a ORIGIN 0.1 0.2 ; SIZE 1.0005 BY 2 ; "
            "PIN D PORT LAYER m1 ; RECT 0 0 1 1 ; LAYER m2 ; POLYGON 0 0 1 0 1 1 ; END END D END a");
    view("a", "abstract")
        .dbCreatePath(std::array{cdb::Point(0, 0), cdb::Point(2000, 0)}, tech().createLayer("m1", "boundary"),
                      {200});
    // The expected OBS section has only the path on m1: this circle leaves neither a line nor an
    // empty LAYER m2.
    view("a", "abstract").dbCreateCircle({}, 1, tech().createLayer("m2", "boundary"));
    EXPECT_THAT(written({"--power", "VDD"}), EndsWith(R"(    DATABASE MICRONS 2000 ;
END UNITS


MACRO a
    CLASS core ;
    ORIGIN 0.100 0.200 ;
    SIZE 1.0005 BY 2.000 ;
    PIN D
        DIRECTION INPUT ;
        PORT
        LAYER m1 ;
        RECT 0.000 0.000 1.000 1.000 ;
        LAYER m2 ;
        POLYGON 0.000 0.000 1.000 0.000 1.000 1.000 
        ;
        END
    END D
    OBS
        LAYER m1 ;
        WIDTH 0.100 ;
        PATH 0.000 0.000 1.000 0.000 ;
    END
END a

END LIBRARY
)"));
    // The option takes a list separated by commas, and the pin D is its second name. With a port
    // for each shape, the first PORT ends before the polygon.
    const std::string perShape = written({"--ground", "VSS,D", "--port-per-shape"});
    EXPECT_THAT(perShape, HasSubstr("USE GROUND"));
    EXPECT_THAT(perShape, HasSubstr("END\n        PORT\n        LAYER m2"));
}

TEST_F(LefOut, WritesTheForeignCellThatTheLefGave)
{
    // Offsets default to 0 0, an orientation is written only if the LEF gave one, and of two
    // FOREIGN statements the first is kept.
    const std::pair<const char*, const char*> cases[] = {
        {"FOREIGN b 0.1 -0.2 ;", "    FOREIGN b 0.100 -0.200 ;\n"},
        {"FOREIGN b ( 0.1 0.2 ) FS ; FOREIGN c ;", "    FOREIGN b 0.100 0.200 FS ;\n"},
        {"FOREIGN b ;", "    FOREIGN b 0.000 0.000 ;\n"},
        {"", ""},
    };
    for (const auto& [foreign, expected] : cases) {
        db::closeLibs();
        readLef("MACRO a CLASS CORE ; " + std::string(foreign) + " ORIGIN 1 2 ; SIZE 3 BY 4 ; END a");
        const std::string text = written();
        // Cuts out what stands between the CLASS and ORIGIN lines, so an empty expectation means
        // that no FOREIGN was written.
        const size_t begin = text.find("CLASS CORE ;\n") + std::strlen("CLASS CORE ;\n");
        EXPECT_EQ(text.substr(begin, text.find("    ORIGIN") - begin), expected) << foreign;
    }
    // A macro of another origin stands for a cell of its own name, drawn at the same place.
    db::closeLibs();
    view("made", "abstract").dbCreateRect({-1000, -2000, 2000, 2000}, cdb::Layer::Boundaries);
    EXPECT_THAT(written(), HasSubstr("MACRO made\n    CLASS core ;\n    FOREIGN made -1.000 -2.000 ;\n"));
}

TEST_F(LefOut, DefinesALayerOnceAndFollowsTheOptions)
{
    readDef("NETS 1 ; - n + ROUTED M1 ( 0 0 ) MASK 2 ( 100 * ) ; END NETS");
    const std::string all = written();
    EXPECT_EQ(all.find("\nLAYER M1\n"), all.rfind("\nLAYER M1\n"));
    EXPECT_THAT(all, HasSubstr("WIREEXTENSION 0.100 ;"));
    EXPECT_THAT(written({"--no-non-default-rules"}), Not(HasSubstr("wide")));
    EXPECT_THAT(written({"--no-technology", "--cell", "PAD"}),
                AllOf(HasSubstr("MACRO PAD"), Not(HasSubstr("MACRO INV")), Not(HasSubstr("TYPE"))));
}

TEST_F(LefOut, SectionWritersAloneCompleteTheFileOrReport)
{
    io_LefOut(&lib(), tempPath("out.lef").c_str(), "", "").writeDesignInfo();
    EXPECT_THAT(readFile(tempPath("out.lef")), EndsWith("END UNITS\n"));
    // On Linux /dev/full opens normally and fails writes for lack of space, so the error comes
    // from writing or flushing, not from opening.
    io_LefOut(&lib(), "/dev/full", "", "").writeDesignInfo();
    EXPECT_THAT(errors, ElementsAre(HasSubstr("/dev/full")));
}

} // namespace
