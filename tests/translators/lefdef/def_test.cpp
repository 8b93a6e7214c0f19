/*
 * Feeds short DEF texts to the command-line steps and checks what they leave in the database, the
 * messages and the exit status; the DefOut tests write the design back and check the text.
 * Statements go to readDef, often wrapped by section(), and design() then gives the cell view that
 * was read. A further readDef replaces that view, so tables can loop without cleaning up, while
 * ECO mode changes the view in place. Technology and libraries outlive such a read, so cases that
 * would meet each other's vias or units call db::closeLibs() in between.
 */
#include "tests/support/window.h"
#include "tests/translators/lefdef/lefDefTest.h"

#include <QProgressBar>

using namespace test;
using namespace testing;
using cdb::Point;
using cdb::Rect;

namespace {

using DefIn = LefDefTest;

class DefOut : public LefDefTest {
protected:
    // A failed write is reported with EXPECT, since the ASSERT macros of googletest return void
    // and cannot stand in a function that returns a string.
    std::string written(const Strings& flags = {})
    {
        EXPECT_THAT(runSteps(Strings{"write-def", tempPath("out.def")} + flags), Succeeds());
        return bodyOf(tempPath("out.def"));
    }
};

std::string section(const std::string& name, const std::string& record)
{
    return name + " 1 ;\n- " + record + " ;\nEND " + name + '\n';
}

// Coordinates are stored in the units of the LEF, so a DEF of 2000 against 1000 is halved: ( 2000
// 4002 ) becomes (1000, 2001). The corners may come in either order.
TEST_F(DefIn, ScalesToTheLefUnits)
{
    // Starts by closing the UNITS statement that it is appended to.
    const std::string dieArea = " ; DIEAREA ( 2000 4002 ) ( 0 0 ) ;";
    const Outcome halved = readDef("UNITS DISTANCE MICRONS 2000" + dieArea);
    EXPECT_THAT(halved.err, HasSubstr("DEF UNITS of 2000 do not match LEF units of 1000"));
    EXPECT_EQ(design().getBoundary(), Rect(0, 0, 1000, 2001));
    EXPECT_THAT(readDef("DIEAREA ( 0 0 ) ( 10 10 ) ;").err, HasSubstr("Deleting existing cellView"));
    EXPECT_EQ(design().getBoundary(), Rect(0, 0, 10, 10));

    // The DEF may be coarser than the LEF without dividing it evenly: 800 is accepted, 300 and 0
    // are called invalid.
    EXPECT_THAT(readDef("UNITS DISTANCE MICRONS 800" + dieArea), Succeeds());
    for (const std::string units : {"300", "0"})
        EXPECT_THAT(readDef("UNITS DISTANCE MICRONS " + units + dieArea).err,
                    HasSubstr("Invalid DEF UNITS: " + units));
    // The number does not fit in 32 bits, and must be reported as written rather than as a wrapped
    // value.
    const Outcome huge = readDef("UNITS DISTANCE MICRONS 99999999999" + dieArea);
    EXPECT_THAT(huge, ExitsWith(1));
    EXPECT_THAT(huge.err, HasSubstr("in.def, line 2: DEF UNITS of 99999999999 are out of range\n"));

    // Units that no LEF declared are the library's, whether they were there before the LEF or came after it.
    const std::string def =
        writeFile("in.def", "DESIGN top ;\nUNITS DISTANCE MICRONS 2000" + dieArea + "\nEND DESIGN\n");
    const std::string lef = fixture("features.lef");
    // Both orders must end with five library units for each DEF unit: 2000 becomes 10000 and 4002
    // becomes 20010.
    for (const Strings& steps :
         {Strings{"library", "fine", "--dbu", "10000", "read-lef", lef},
          Strings{"library", "fine", "read-lef", lef, "library", "fine", "--dbu", "10000"}}) {
        db::closeLibs();
        const Outcome coarse = runSteps(steps + Strings{"read-def", def});
        ASSERT_THAT(coarse, Succeeds());
        EXPECT_THAT(coarse.err, HasSubstr("DEF UNITS of 2000 do not match library units of 10000\n"));
        EXPECT_EQ(db::getLibByName("fine")->dbFindCellViewByName("top", "autoLayout")->getBoundary(),
                  Rect(0, 0, 10000, 20010));
    }
}

// PLACED gives the lower left corner of the turned outline, not the cell's origin. PAD's outline
// starts at (-100, -200), so with N the origin has to lie at (800, 1100) to bring the corner to
// (700, 900).
TEST_F(DefIn, TheOutlinesCornerLiesAtThePoint)
{
    // The layout reaches beyond the outline, and has no say.
    readDef("");
    // Its corner is 400 and 300 away from the outline's, so a placement by the layout's box would
    // miss the point.
    view("PAD").dbCreateRect({-500, -500, 4000, 6000}, tech().createLayer("well", "drawing"));
    for (const char* views : {"abstract", "\"layout\", abstract"}) {
        for (const std::string orient : {"N", "W", "S", "E", "FN", "FW", "FS", "FE"}) {
            ASSERT_THAT(readDef(section("COMPONENTS", "p PAD + PLACED ( 700 900 ) " + orient),
                                {"--master-views", views}),
                        Succeeds());
            // The outline is turned first and its corner taken afterwards, since a turn brings
            // another corner to the lower left.
            const cdb::transform placement = design().dbFindInstByName("p")->getTransform();
            EXPECT_EQ(placement.transformRect({-100, -200, 2900, 4800}).lowerLeft(), Point(700, 900))
                << orient;
        }
    }
    EXPECT_STREQ(design().dbFindInstByName("p")->viewName(), "layout");
}

// Both libraries are created after the first read and hold an X of the same size; the one created
// last must win.
TEST_F(DefIn, TheLastOpenLibraryGivesAMissingMaster)
{
    readDef("");
    for (const char* name : {"first", "last"})
        db::createLib(name)
            ->dbOpenCellView("X", "layout", 'w')
            ->dbCreateRect({0, 0, 10, 20}, cdb::Layer::Text);
    ASSERT_THAT(readDef(section("COMPONENTS", "x X + SOURCE TIMING + COVER ( 100 100 ) FE")), Succeeds());
    const cdb::inst& x = *design().dbFindInstByName("x");
    EXPECT_STREQ(x.libName(), "last");
    // FE maps (x, y) to (-y, -x), so the box of 10 by 20 covers (-20, -10) to (0, 0) about its
    // origin. With that corner at (100, 100), the origin is at (120, 110).
    EXPECT_EQ(x.origin(), Point(120, 110));
    EXPECT_EQ(x.placementStatus(), cdb::PlacementStatus::Cover);
    EXPECT_EQ(x.placementSource(), cdb::PlacementSource::Timing);
}

// Each PORT is turned and moved by its own placement. W maps (x, y) to (-y, x), which makes the
// second port's ( 0 0 ) ( 30 10 ) the box (-10, 0) to (0, 30); adding 500 to both gives 490 500
// 500 530.
TEST_F(DefIn, PinsTakeEachPortsPlacementAndFoldTheirExtras)
{
    // A name ending in .extra1 adds its port to the pin named before the dot. Vxextra1 has no dot
    // and stays a pin of its own.
    const Outcome outcome = readDef(R"(PINS 3 ;
        - V + NET V + USE POWER + PORT + LAYER M1 ( -50 0 ) ( 50 100 ) + FIXED ( 1000 2000 ) N
                                + PORT + LAYER M2 MASK 1 ( 0 0 ) ( 30 10 ) + FIXED ( 500 500 ) W ;
        - V.extra1 + NET V + LAYER M1 ( 0 0 ) ( 2 2 ) ;
        - Vxextra1 + NET V ;
        END PINS)",
                                    {"--pin-purpose", "drawing", "--metal-labels"});
    ASSERT_THAT(outcome, Succeeds());
    EXPECT_THAT(namesOf(design().pins()), ElementsAre("V", "Vxextra1"));
    EXPECT_THAT(describe(design().dbFindPinByName("V")->ports()),
                ElementsAre("M1:pin 950 2000 1050 2100", "M2:pin 490 500 500 530", "M1:pin 0 0 2 2"));
    // The pin purpose adds a drawing shape while the port stays on the pin purpose. The label goes
    // to the middle of the port, between 490 and 500 and between 500 and 530.
    EXPECT_THAT(describe(design().shapes(tech().getLayerNum("M2", "drawing"))), SizeIs(1));
    EXPECT_THAT(describe(design().shapes(tech().getLayerNum("M2", "text"))),
                ElementsAre("M2:text 495 515 495 515"));
}

// The boxes follow from half widths of 50 on M1, 60 on M2 and 100 on M3. A regular wire reaches
// half its width past its ends unless a point gives an extension, which then holds for the next
// point too: ( 0 0 20 ) ( 900 * ) runs from -20 to 920. After V12 the wire goes on in M2.
TEST_F(DefIn, WiringBecomesShapes)
{
    readDef("");
    // The vertical wire of M3 runs the wrong way and takes this width, 150 to either side, while
    // its ends still reach 100, half the normal width.
    tech().editLayer(tech().getLayerNum("M3", "net")).wrongWayWidth = 300;
    const struct {
        const char* section;
        const char* wiring;
        // In the order of the wiring. The repeated point ( * * ) adds no shape. The rule wide
        // applies although it is named after the wiring, and overrides the extension of 20 as
        // well: M1 reaches 100 and M2 200. A MASK stays in force, so the third of the mask wires
        // is on nt2 too.
        Strings shapes;
    } cases[] = {
        {"NETS",
         "+ ROUTED M1 ( 0 0 ) ( * * ) ( 900 * ) V12 FN ( * 500 )",
         {"M1:net -50 -50 950 50", "via 750 -60 960 90", "M2:net 840 -60 960 560"}},
        {"NETS", "+ ROUTED M3 ( 0 0 ) ( * 900 )", {"M3:net -150 -100 150 1000"}},
        {"NETS",
         "+ ROUTED M1 ( 0 0 20 ) ( 900 * ) NEW M1 ( 0 0 ) ( 900 * )",
         {"M1:net -20 -50 920 50", "M1:net -50 -50 950 50"}},
        {"NETS",
         "+ ROUTED M1 ( 0 0 20 ) ( 900 * ) V12 ( * 500 ) + NONDEFAULTRULE wide",
         {"M1:net -100 -100 1000 100", "via 840 -60 1050 90", "M2:net 700 -200 1100 700"}},
        {"NETS",
         "+ ROUTED M1 ( 0 0 ) MASK 2 ( 100 * ) MASK 2 ( 200 * ) ( 300 * )",
         {"M1:nt2 -50 -50 150 50", "M1:nt2 50 -50 250 50", "M1:nt2 150 -50 350 50"}},
        {"SPECIALNETS", "+ ROUTED M1 200 + STYLE 2 ( 0 0 ) ( 900 * ) ( * 500 )", {"M1:net 0 -100 1000 500"}},
        {"SPECIALNETS", "+ SHIELD a M1 200 ( 0 0 30 ) ( 900 * )", {"M1:net -30 -100 930 100"}},
        {"SPECIALNETS", "+ FIXED + SHAPE RING + MASK 1 + RECT M2 ( 9 9 ) ( 0 0 )", {"M2:nt1 0 0 9 9"}},
        {"SPECIALNETS", "+ VIA V23 ( 0 0 ) ( 500 * )", {"via -100 -100 100 100", "via 400 -100 600 100"}},
    };
    for (const auto& c : cases) {
        ASSERT_THAT(readDef(section(c.section, "n " + std::string(c.wiring))), Succeeds());
        const cdb::net& net = *design().dbFindNetByName("n");
        EXPECT_EQ(describe(net.shapes()), c.shapes) << c.wiring;
        for (const cdb::shape* shape : net.shapes())
            EXPECT_EQ(shape->isSpecial(), net.isSpecial());
        // The flags drop the shapes but keep the net. Both are given, as the table mixes regular
        // and special nets.
        readDef(section(c.section, "n " + std::string(c.wiring)), {"--no-routing", "--no-special-routing"});
        EXPECT_TRUE(design().dbFindNetByName("n")->shapes().empty());
    }
    // A later MASK finds the pair by its number, and a layer map may give it pairs of its own.
    EXPECT_EQ(tech().layerTable(tech().getLayerNum("M1", "nt2")).maskNum, 2);
    EXPECT_EQ(tech().layerTable(tech().getLayerNum("M2", "nt1")).maskNum, 1);
}

// A net of many pieces must neither lose nor repeat one: the RECT, the first wire and 4999 NEW
// wires make 5001 shapes. USE POWER follows the wiring and must still reach the same net.
TEST_F(DefIn, ALongSpecialNetArrivesOnce)
{
    std::string net = "VDD ( * VDD ) + RECT M1 ( 0 0 ) ( 9 9 ) + ROUTED M1 100 ( 0 0 ) ( 9 * )";
    for (int i = 1; i < 5000; ++i)
        net += " NEW M1 100 ( 0 " + std::to_string(i) + " ) ( 9 * )";
    ASSERT_THAT(readDef(section("SPECIALNETS", net + " + USE POWER")), Succeeds());
    EXPECT_EQ(design().getNumShapes(), 5001U);
    EXPECT_TRUE(design().dbFindNetByName("VDD")->isSupply());
}

// BUSBITCHARS lets the DEF write D<0> for the pin that the LEF calls D[0]. A pin named with * that
// no component has is passed over. VDD names A through * and n names it through u, and n gets it.
TEST_F(DefIn, ConnectsPinsByTheirLefNames)
{
    ASSERT_THAT(readDef("BUSBITCHARS \"<>\" ;" + section("COMPONENTS", "u INV") +
                        section("SPECIALNETS", "VDD ( * VDD ) ( * A ) ( * none )") +
                        section("NETS", "n ( u D<0> ) ( u A + SYNTHESIZED )")),
                Succeeds());
    Strings terminals;
    for (const cdb::instPin* pin : design().dbFindInstByName("u")->instPins())
        terminals.push_back(
            cppFormat("%s=%s%s", pin->name(), pin->getNet()->name(), pin->isSpecial() ? "!" : ""));
    EXPECT_THAT(terminals, ElementsAre("VDD=VDD!", "A=n", "D[0]=n"));
}

// A pattern is a list of row counts and hexadecimal digits, from the bottom row up, with the
// highest bit at the left. A is 1010 and 5 is 0101, so the cuts of the two rows alternate. R218
// repeats the 1 twice before the 8: 0001 0001 1000 gives columns 3, 7 and 8. The count is
// hexadecimal too, so 10_0 leaves 16 rows empty.
TEST_F(DefIn, APatternChoosesTheCuts)
{
    const struct {
        const char* grid;
        // Column and row, counted from the lower left, whereas ROWCOL has the rows first.
        std::vector<Point> cuts;
    } cases[] = {
        {"2 4 + PATTERN 1_A_1_5", {{0, 0}, {1, 1}, {2, 0}, {3, 1}}},
        {"1 9 + PATTERN 1_R218", {{3, 0}, {7, 0}, {8, 0}}},
        {"17 1 + PATTERN 10_0_1_8", {{0, 16}}},
        {"2 1 + PATTERN x_8_1_8", {{0, 0}}},
    };
    for (const auto& c : cases) {
        // A via whose name exists is ignored, so the later cases would otherwise still see the
        // first v.
        db::closeLibs();
        readDef(section("VIAS", "v + VIARULE r + CUTSIZE 2 2 + LAYERS M1 V1 M2 + CUTSPACING 2 2 + ROWCOL " +
                                    std::string(c.grid)));
        const cdb::via& via = *lib().getViaByName("v");
        std::vector<Point> cuts;
        // The two metals come last in the list. Cuts of 2 with a spacing of 2 have a pitch of 4,
        // which turns offsets into indexes. The via's box has to span the full grid even where
        // cuts are left out, or column 3 would come out as 0.
        for (const cdb::viaLayer& cut : via.layers().first(via.layers().size() - 2))
            cuts.emplace_back((cut.box.left - via.bBox().left) / 4, (cut.box.bottom - via.bBox().bottom) / 4);
        EXPECT_EQ(cuts, c.cuts) << c.grid;
    }
}

// The site is 200 by 1600. Row b has no STEP and sets its sites side by side: turned by W they are
// 1600 wide and 200 high, so ten of them reach from 1000 to 17000. Row c stacks eight, 8 * 1600 =
// 12800.
TEST_F(DefIn, RowsSpanTheirSites)
{
    readDef("ROW a core 1000 2000 N DO 10 BY 1 STEP 200 0 ; ROW b core 1000 2000 W DO 10 BY 1 ;"
            "ROW c core 0 0 N DO 1 BY 8 STEP 0 1600 ;");
    EXPECT_THAT(describe(design().shapes(cdb::Layer::Rows)),
                ElementsAre(EndsWith(" 1000 2000 3000 3600"), EndsWith(" 1000 2000 17000 2200"),
                            EndsWith(" 0 0 200 12800")));
}

// Membership is kept as the property "group" on the instances and on the region's shapes. Group h
// finds its member by the pattern u*, and its lack of a region must not cause a message.
TEST_F(DefIn, AGroupJoinsItsMembersWithOrWithoutARegion)
{
    const Outcome outcome = readDef("COMPONENTS 2 ; - u1 INV ; - v1 INV ; END COMPONENTS\n" +
                                    section("REGIONS", "r ( 0 0 ) ( 5 5 )") +
                                    "GROUPS 2 ;\n- g v1 + REGION r ;\n- h u* ;\nEND GROUPS");
    ASSERT_THAT(outcome, Succeeds());
    EXPECT_THAT(outcome.err, Not(HasSubstr("region name")));
    EXPECT_STREQ(design().dbFindInstByName("u1")->dbGetStringProp("group"), "h");
    EXPECT_STREQ(design().dbFindInstByName("v1")->dbGetStringProp("group"), "g");
    for (const cdb::shape* region : design().shapes(cdb::Layer::Regions))
        EXPECT_STREQ(region->dbGetStringProp("group"), "g");
}

TEST_F(DefIn, ReportsWhatItCannotUse)
{
    const std::string inv = section("COMPONENTS", "u INV + UNPLACED");
    // A style holds at most 16 points, so this is one too many.
    std::string seventeenPoints;
    for (int x = 0; x < 17; ++x)
        seventeenPoints += cppFormat(" ( %d 0 )", x);
    const struct {
        // The large numbers lie around 2147483647, the highest 32-bit coordinate. A wire that ends
        // at 2147483000 still fits with its half width of 50, whereas a RECT that adds 1000 there
        // does not.
        std::string statements;
        // 1 where the input counts as an error, 0 where the message is a notice and reading
        // succeeds.
        int status;
        const char* message;
    } cases[] = {
        {section("COMPONENTS", "u none"), 1, "Master cell none not found in library work\n"},
        {section("COMPONENTS", "u top"), 1, "Master cell top not found"},
        {inv, 0, "Component INV is unplaced at (0 0)\n"},
        {section("COMPONENTS", "u INV + PLACED ( 2147483647 2147483647 ) FS"), 1, "out of range"},
        {section("PINS", "p + NET p + LAYER M1 ( 0 0 ) ( 1 1 ) + FIXED ( 2147483647 0 ) N"), 1,
         "A placed shape reaches beyond the coordinate range\n"},
        {section("NETS", "n + ROUTED M1 ( 2147483000 0 ) RECT ( 0 0 1000 10 )"), 1,
         "beyond the coordinate range"},
        // A cell, a wire or a via that would reach beyond the range is refused where it stands.
        {section("COMPONENTS", "u INV + PLACED ( 2147483647 0 ) N"), 1,
         "in.def, line 3: A placed shape reaches beyond the coordinate range\n"},
        {section("NETS", "n + ROUTED M1 ( 2147483647 1400 ) ( 2147483000 * )"), 1,
         "in.def, line 3: A placed shape reaches beyond the coordinate range\n"},
        {section("NETS", "n + ROUTED M1 ( -2147483000 0 ) ( -2147483647 700 )"), 1,
         "in.def, line 3: A placed shape reaches beyond the coordinate range\n"},
        {section("NETS", "n + ROUTED M1 ( 2147483647 0 ) V12"), 1,
         "in.def, line 3: A placed shape reaches beyond the coordinate range\n"},
        {section("NETS", "n + ROUTED M1 ( 2147482000 1400 ) ( 2147483000 * )"), 0, "Reading 1 NETS"},
        {"PINS 2 ; END PINS", 0, "Number of pins read (0) does not equal expected (2)\n"},
        {inv + section("SPECIALNETS", "n ( u X )"), 1, "Can't find pin X in master INV (inst u) for net n\n"},
        {section("NETS", "n ( u A )"), 0, "Inst u not found for net n\n"},
        {section("NETS", "n + ROUTED M1 ( 0 0 ) none"), 1, "Via none not found for net n\n"},
        {section("NETS", "n + NONDEFAULTRULE r + ROUTED M1 ( 0 0 )"), 1, "NONDEFAULT rule r not found!\n"},
        {section("VIAS", "V12 + RECT M1 ( 0 0 ) ( 1 1 )"), 0,
         "Via V12 already exists in library - ignored.\n"},
        {section("VIAS", "v + VIARULE r + LAYERS M1 V1 M2 + ROWCOL 99999 99999"), 1, "99999 by 99999 cuts"},
        {section("STYLES", "STYLE 8192 ( 0 0 ) ( 1 1 )"), 1, "Style number 8192 is out of range"},
        {section("STYLES", "STYLE 3" + seventeenPoints), 1, "Style 3 has more than 16 points - ignored.\n"},
        {"STYLES 8192 ; END STYLES", 1, "Invalid index: Style table size overflow!\n"},
        {"ROW r none 0 0 N ;", 1, "Can't find site none, row r will not be created!\n"},
        {"ROW r core 0 0 N DO -5 BY 1 ;", 0, "in.def, line 2: Negative count DO -5 BY 1 of row r\n"},
        {section("GROUPS", "g u"), 1, "Inst u not found for group g\n"},
        {section("FILLS", "LAYER M1 RECT ( 0 0 ) ( 1 1 )"), 0, "line 2: FILLS is skipped"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = readDef(c.statements, {"--report-missing-pins", "--report-unplaced"});
        EXPECT_THAT(outcome, ExitsWith(c.status));
        EXPECT_THAT(outcome.err, HasSubstr(c.message));
    }
}

// Half the width is added to the centre line, so M3 meets the limit at 2147483647 - 100 =
// 2147483547, and one unit more is refused. The low end reaches one further, to -2147483648. Half
// of 401 is 200.5 and the box is rounded outwards: 2147483446 gives 2147483245 and 2147483647.
TEST_F(DefIn, AWireMayReachTheCoordinateLimitButNotBeyond)
{
    // M3 is 200 wide; a special wire gives its own width, and an odd one reaches half a unit further out.
    const struct {
        const char* section;
        const char* layer;
        const char* onTheLimit;
        // Special wires have no extension at their ends, so their x stays at 0 and 1000.
        const char* box;
        const char* beyond;
    } cases[] = {
        {"NETS", "M3", "( 2147483547 0 ) ( * 1000 )", "2147483447 -100 2147483647 1100",
         "( 2147483548 0 ) ( * 1000 )"},
        {"NETS", "M3", "( -2147483548 0 ) ( * 1000 )", "-2147483648 -100 -2147483448 1100",
         "( -2147483549 0 ) ( * 1000 )"},
        {"NETS", "M3", "( 0 0 ) ( 2147483547 * )", "-100 -100 2147483647 100", "( 0 0 ) ( 2147483548 * )"},
        {"SPECIALNETS", "M1", "400 ( 0 2147483447 ) ( 1000 * )", "0 2147483247 1000 2147483647",
         "400 ( 0 2147483448 ) ( 1000 * )"},
        {"SPECIALNETS", "M1", "400 ( 0 -2147483448 ) ( 1000 * )", "0 -2147483648 1000 -2147483248",
         "400 ( 0 -2147483449 ) ( 1000 * )"},
        {"SPECIALNETS", "M1", "401 ( 0 2147483446 ) ( 1000 * )", "0 2147483245 1000 2147483647",
         "401 ( 0 2147483447 ) ( 1000 * )"},
    };
    for (const auto& c : cases) {
        const std::string wire = "n + ROUTED " + std::string(c.layer) + ' ';
        ASSERT_THAT(readDef(section(c.section, wire + c.onTheLimit)), Succeeds()) << c.onTheLimit;
        EXPECT_THAT(describe(design().shapes(tech().getLayerNum(c.layer, "net"))),
                    ElementsAre(EndsWith(c.box)))
            << c.onTheLimit;
        const Outcome beyond = readDef(section(c.section, wire + c.beyond));
        EXPECT_THAT(beyond, ExitsWith(1)) << c.beyond;
        EXPECT_THAT(beyond.err, HasSubstr("A placed shape reaches beyond the coordinate range\n"))
            << c.beyond;
    }
}

// Such wires are kept as paths of width 0, and the warning comes once for the layer, not once for
// each wire.
TEST_F(DefIn, WiresOfALayerWithoutWidthAreLinesWithAWarningPerLayer)
{
    // The width of M9 is in a property that is not read.
    readDef("");
    ASSERT_THAT(readLef("LAYER M9 TYPE ROUTING ; DIRECTION HORIZONTAL ; PITCH 0.2 ;\n"
                        "  PROPERTY LEF58_MINWIDTH \"MINWIDTH 0.1 ;\" ;\nEND M9"),
                Succeeds());
    // M9 gets four lines: two segments and the NEW one from the net, and the special wire of width
    // 0. The wire on M1 has a width and must not count among them.
    const Outcome outcome = readDef(
        section("NETS", "n + ROUTED M9 ( 0 0 ) ( 1000 0 ) ( * 500 ) NEW M9 ( 0 0 ) ( 0 700 )") +
        section("SPECIALNETS", "s + ROUTED M9 0 ( 0 0 ) ( 900 0 ) + ROUTED M1 100 ( 0 0 ) ( 900 0 )"));
    ASSERT_THAT(outcome, Succeeds());
    EXPECT_THAT(cppSplit(outcome.err, "\n"),
                Contains("warning: Wires on layer M9 have no width, and are kept as "
                         "lines without area")
                    .Times(1));
    const int m9 = tech().getLayerNum("M9", "net");
    EXPECT_THAT(describe(design().shapes(m9)), SizeIs(4));
    for (const cdb::shape* wire : design().shapes(m9))
        EXPECT_EQ(std::pair(wire->kind(), static_cast<const cdb::path*>(wire)->width()),
                  std::pair(cdb::ObjKind::Path, 0));

    // Written to GDSII, they are paths of no width rather than boundaries of no area.
    tech().addLayerGDSPair(m9, {9, 0});
    const std::string gds = tempPath("out.gds");
    ASSERT_THAT(runSteps({"write-gds", gds, "--cells", "top", "--views", "autoLayout", "library", "back",
                          "read-gds", gds}),
                Succeeds());
    const cdb::library& back = *db::getLibByName("back");
    // Counted over the whole library, so that lines lost on the way through the file are noticed
    // as well as lines that changed their kind.
    size_t widthless = 0;
    for (const cdb::cellView* view : back.cellViews()) {
        for (const cdb::lpp* objects : view->getLppList()) {
            for (const cdb::dbObj* object : *objects) {
                const bool hasNoArea = object->bBox().width() == 0 || object->bBox().height() == 0;
                widthless += hasNoArea;
                EXPECT_TRUE(!hasNoArea || object->kind() == cdb::ObjKind::Path)
                    << back.tech()->getLayerName(object->layer());
            }
        }
    }
    EXPECT_EQ(widthless, 4U);
}

// Statements before DESIGN have no cell view to go into. The files are written directly here,
// because readDef supplies a DESIGN of its own.
TEST_F(DefIn, NeedsADesign)
{
    for (const char* text :
         {"DIEAREA ( 0 0 ) ( 1 1 ) ; DESIGN a ; END DESIGN", "NETS 0 ; END NETS", "END DESIGN"}) {
        const Outcome outcome = runSteps({"read-def", writeFile("in.def", text), "--eco"});
        EXPECT_THAT(outcome, ExitsWith(1));
        EXPECT_THAT(outcome.err, HasSubstr("before DESIGN"));
    }
    // ECO mode changes a design and creates none: after the view fails to open for read, it must
    // not be tried for write.
    EXPECT_THAT(readDef("", {"--eco"}).err,
                AllOf(HasSubstr("Cell top view autoLayout cannot be opened for read!\n"),
                      HasSubstr("ECO mode needs an existing design"), Not(HasSubstr("for write"))));
}

// The second file moves p, replaces the ports of a and sets a new outline. It does not mention u,
// and its NETS section is passed over, so no net "ignored" may appear.
TEST_F(DefIn, EcoModeMovesComponentsAndPinsAndLeavesTheRest)
{
    const std::string pin = " + NET n + LAYER M1 ( 0 0 ) ( 10 10 ) + FIXED ";
    readDef(
        "DIEAREA ( 0 0 ) ( 9 9 ) ; COMPONENTS 2 ; - p PAD + PLACED ( 0 0 ) N ; - u INV ; END COMPONENTS\n" +
        section("PINS", "a" + pin + "( 0 0 ) N"));
    const Outcome outcome =
        readDef("DIEAREA ( 0 0 ) ( 10000 5000 ) ;" + section("COMPONENTS", "p PAD + FIXED ( 50 60 ) S") +
                    "PINS 2 ; - a" + pin + "( 100 0 ) N ; - a.extra1" + pin + "( 200 0 ) N ; END PINS\n" +
                    section("NETS", "ignored"),
                {"--eco"});
    ASSERT_THAT(outcome, Succeeds());
    EXPECT_EQ(design().getBoundary(), Rect(0, 0, 10000, 5000));
    EXPECT_EQ(design().dbFindInstByName("p")->getBoundary().lowerLeft(), Point(50, 60));
    EXPECT_EQ(design().dbFindInstByName("p")->placementStatus(), cdb::PlacementStatus::Fixed);
    // Having no placement, u is parked outside, 1000 to the right of the new outline's edge at
    // 10000.
    EXPECT_EQ(design().dbFindInstByName("u")->origin(), Point(11000, 0));
    // The old port at (0, 0) is gone, and a.extra1 adds to the new port rather than replacing it.
    EXPECT_THAT(describe(design().dbFindPinByName("a")->ports()),
                ElementsAre("M1:pin 100 0 110 10", "M1:pin 200 0 210 10"));
    EXPECT_THAT(namesOf(design().nets()), ElementsAre("n"));

    EXPECT_THAT(
        readDef(section("COMPONENTS", "x INV") + section("PINS", "b + NET m"), {"--eco"}).err,
        AllOf(HasSubstr("Can't find inst x in design!"), HasSubstr("Net m does not exist for pin b!")));
}

// The text announces 20000 nets, holds 10000 and lacks END NETS, so reading fails halfway with the
// bar on show. The bar must have reached 10000 by then and be gone afterwards.
TEST_F(DefIn, ShowsProgressAndRemovesTheBarAfterAnError)
{
    HostWindow window;
    std::set<std::pair<std::string, int>> seen;
    window.onEvents([&] {
        if (const QProgressBar* bar = window.progressBar())
            seen.emplace(bar->format().toStdString(), bar->value());
    });
    std::string nets = "NETS 20000 ;";
    for (int i = 0; i < 10000; ++i)
        nets += " - n" + std::to_string(i) + " ;";
    EXPECT_THAT(readDef(nets), ExitsWith(1));
    // The %p is literal here: format() gives the pattern, not the text that Qt makes of it.
    EXPECT_THAT(seen, Contains(Pair("Nets: %p%", 10000)));
    EXPECT_FALSE(window.progressBar());
}

// Coordinates are halved on reading, as the LEF has 1000 units, and must be doubled again on
// writing. The start of TRACKS is odd and has no whole half, yet has to come back unchanged.
TEST_F(DefOut, WritesTheFloorplanInTheUnitsOfTheDef)
{
    const std::string floorplan = "UNITS DISTANCE MICRONS 2000 ;\n"
                                  "DIEAREA ( 0 0 ) ( 4000 4000 ) ;\n"
                                  "ROW r core 0 0 FS DO 10 BY 1 STEP 800 0 ;\n"
                                  "TRACKS X 1234567 DO 50 STEP 200 LAYER M1 ;\n";
    // The second layer of a rule has a spacing of its own, none.
    const std::string rules = "NONDEFAULTRULES 1 ;\n  - n\n  + LAYER M1 WIDTH 600 SPACING 400\n"
                              "  + LAYER M2 WIDTH 720 ;\nEND NONDEFAULTRULES\n";
    const std::string regions =
        "REGIONS 1 ;\n  - r ( 0 0 ) ( 2 2 ) ( 4 4 ) ( 6 6 ) + TYPE FENCE ;\nEND REGIONS\n";
    const std::string components = "COMPONENTS 2 ;\n  - p PAD + SOURCE USER + FIXED ( 10 20 ) FE ;\n"
                                   "  - q INV + PLACED ( 4000 0 ) N ;\nEND COMPONENTS\n";
    readDef(floorplan + rules + regions + components + "GROUPS 2 ;\n- g p + REGION r ;\n- h q ;\nEND GROUPS");
    EXPECT_THAT(written(), AllOf(HasSubstr(floorplan), HasSubstr(rules + regions + components),
                                 EndsWith("GROUPS 2 ;\n- g\n    p\n    + REGION r ;\n- h\n    q\n    ;\n"
                                          "END GROUPS\nEND DESIGN\n")));
}

// A wire is continued if the next one touches its last point on the same layer. In the first case
// the second wire ends at 100, so it is turned round and goes on to 300. A via changes the layer:
// after V12 the file is on M1, so a wire on M2 from the same point needs NEW.
TEST_F(DefOut, JoinsWiresOnlyWhereTheFileIsAlready)
{
    const std::pair<const char*, const char*> cases[] = {
        {"M1 ( 0 0 ) ( 100 * ) NEW M1 ( 300 0 ) ( 100 * )", "M1 ( 0 0 ) ( 100 * ) ( 300 * )"},
        {"M2 ( 0 0 ) V12 ( 100 * )", "M2 ( 0 0 ) V12 ( 100 * )"},
        {"M2 ( 0 0 ) ( 9 * ) V12 NEW M2 ( 9 0 ) ( * 9 )", "M2 ( 0 0 ) ( 9 * ) V12\n  NEW M2 ( 9 0 ) ( * 9 )"},
        {"M3 ( 0 0 ) V23 V12 S", "M3 ( 0 0 ) V23 V12 S"},
    };
    for (const auto& [wiring, expected] : cases) {
        readDef(section("NETS", "n + ROUTED " + std::string(wiring)));
        EXPECT_THAT(written(), HasSubstr("- n\n  + ROUTED " + std::string(expected) + "  ;\n"));
    }
}

// A line holds four points, and the break comes when a further point or via follows, not after the
// fourth point. The square has exactly four and stays on one line; NEW brings its own line break,
// with no empty line before it.
TEST_F(DefOut, BreaksALongWireOnlyBeforeMoreOfIt)
{
    const std::string square = "M1 ( 0 0 ) ( 100 * ) ( * 100 ) ( 0 * )";
    const std::pair<std::string, std::string> cases[] = {
        {square, square},
        {square + " ( * 0 )", square + "\n    ( * 0 )"},
        {square + " V12", square + "\n    V12"},
        {square + " NEW M2 ( 0 0 ) ( 9 * )", square + "\n  NEW M2 ( 0 0 ) ( 9 * )"},
    };
    for (const auto& [wiring, expected] : cases) {
        readDef(section("NETS", "n + ROUTED " + wiring));
        EXPECT_THAT(written(), HasSubstr("- n\n  + ROUTED " + expected + "  ;\n")) << wiring;
    }
}

// A pin's SPECIAL decides whether SPECIALNETS names it. Without it the pin goes to NETS even if
// the DEF listed it in SPECIALNETS, as in the second case. With it the pin can be in both, if a
// regular net names it too.
TEST_F(DefOut, APinStaysInTheSectionsOfItsNet)
{
    // Gives the text from `first` up to `last`, which is left out, or nothing if `first` is
    // missing. An empty text gives an empty result, which the nested calls below rely on for
    // absent sections.
    const auto between = [](const std::string& text, const std::string& first, const std::string& last) {
        const size_t begin = text.find(first);
        return begin == std::string::npos ? "" : text.substr(begin, text.find(last, begin) - begin);
    };
    const struct {
        const char* pin;
        const char* specialNet;
        const char* regularNet;
        const char* pinWritten;
        // The * of the input has become the component u by the time the net is written.
        const char* specialWritten;
        const char* regularWritten;
    } cases[] = {
        {"v + NET v + SPECIAL + USE POWER", "v ( PIN v ) ( * VDD ) + USE POWER", nullptr,
         "- v + NET v + SPECIAL + DIRECTION INPUT + USE POWER ;\n",
         "- v\n  ( PIN v )\n  ( u VDD )\n  + USE POWER ;\n", ""},
        {"v + NET v + USE POWER", "v ( PIN v ) ( * VDD ) + USE POWER", nullptr,
         "- v + NET v + DIRECTION INPUT + USE POWER ;\n", "- v\n  ( u VDD )\n  + USE POWER ;\n",
         "- v\n  ( PIN v )\n  + USE POWER ;\n"},
        {"v + NET v + SPECIAL", "v ( PIN v ) ( * VDD )", "v ( PIN v ) ( u A )", "- v + NET v + SPECIAL",
         "- v\n  ( PIN v )\n  ( u VDD )\n  ;\n", "- v\n  ( PIN v )\n  ( u A )\n  ;\n"},
        {"v + NET v", nullptr, "v ( PIN v ) ( u A )", "- v + NET v + DIRECTION", "",
         "- v\n  ( PIN v )\n  ( u A )\n  ;\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pin);
        ASSERT_THAT(readDef(section("COMPONENTS", "u INV") + section("PINS", c.pin) +
                            (c.specialNet ? section("SPECIALNETS", c.specialNet) : "") +
                            (c.regularNet ? section("NETS", c.regularNet) : "")),
                    Succeeds());
        const std::string text = written();
        EXPECT_THAT(between(text, "PINS", "END PINS"), HasSubstr(c.pinWritten));
        // Each section holds no other net.
        EXPECT_EQ(between(between(text, "SPECIALNETS", "END SPECIALNETS"), "- v", "END"), c.specialWritten);
        // The line break keeps NETS from matching inside SPECIALNETS.
        EXPECT_EQ(between(between(text, "\nNETS", "END NETS"), "- v", "END"), c.regularWritten);
    }
}

TEST_F(DefOut, LeavesOutWhatIsSwitchedOff)
{
    ASSERT_THAT(runSteps({"read-lef", fixture("features.lef"), "read-def", fixture("features.def")}),
                Succeeds());
    const std::pair<const char*, const char*> cases[] = {
        {"--no-components", "COMPONENTS"},    {"--no-pins", "PINS"},     {"--no-nets", "\nNETS"},
        {"--no-special-nets", "SPECIALNETS"}, {"--no-routing", "TAPER"}, {"--no-special-routing", "SHAPE"},
    };
    for (const auto& [flag, word] : cases) {
        EXPECT_THAT(written({flag}), Not(HasSubstr(word)));
        // The word has to be there without the flag, or its absence above would prove nothing.
        EXPECT_THAT(written(), HasSubstr(word));
    }
}

// One run writes the design both plain and compressed; another reads the compressed files into a
// library of its own and writes them plain. The bodies differ if packing or unpacking changed the
// content.
TEST_F(DefOut, AGzipNameIsWrittenCompressedAndReadsBackTheSame)
{
    ASSERT_THAT(runSteps({"--quiet", "read-lef", fixture("features.lef"), "read-def", fixture("features.def"),
                          "write-lef", tempPath("plain.lef"), "write-def", tempPath("plain.def"), "write-lef",
                          tempPath("out.lef.gz"), "write-def", tempPath("out.def.gz")}),
                Succeeds());
    // A gzip file starts with the bytes 1f 8b, so plain text under a .gz name is noticed.
    for (const char* name : {"out.lef.gz", "out.def.gz"})
        EXPECT_EQ(readFile(tempPath(name)).substr(0, 2), "\x1f\x8b") << name;
    ASSERT_THAT(runSteps({"--quiet", "library", "again", "read-lef", tempPath("out.lef.gz"), "read-def",
                          tempPath("out.def.gz"), "write-lef", tempPath("again.lef"), "write-def",
                          tempPath("again.def"), "--cell", "top"}),
                Succeeds());
    EXPECT_EQ(bodyOf(tempPath("again.lef")), bodyOf(tempPath("plain.lef")));
    EXPECT_EQ(bodyOf(tempPath("again.def")), bodyOf(tempPath("plain.def")));
}

// /dev/full opens like a normal file and fails once data is written, so the error may not show
// before a flush. The missing directory fails earlier, at opening.
TEST_F(DefOut, AFailedWriteIsAnError)
{
    readDef("");
    for (const char* step : {"write-def", "write-lef"}) {
        EXPECT_THAT(runSteps({step, "/dev/full"}), ExitsWith(1));
        EXPECT_THAT(runSteps({step, tempPath("missing/out")}), ExitsWith(1));
    }
}

} // namespace
