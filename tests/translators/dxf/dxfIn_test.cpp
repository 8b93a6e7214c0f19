/*
 * Drawings are built as text from short lists of group codes and values, read through the read-dxf
 * step, and judged by what then stands in the library. The verdict comes from expected lines, from
 * ezdxf reading the same file, or from KLayout comparing the drawing with a stream file written
 * from the result. The fixture's read closes the open libraries first, while tests that need a
 * library to outlive a run call runSteps themselves. Later tests feed in faulty and damaged
 * drawings, and the last one calls the merging of lines directly, without a drawing.
 */
#include "tests/translators/dxf/describe.h"
#include "translators/dxf/io_DxfIn.h"

namespace {

using namespace cdb;
using namespace test;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

struct DxfIn : DbTest {
    /// A drawing from groups that are written "code value code value".
    static std::string drawing(const std::string& entities, const std::string& blocks = "",
                               const std::string& tables = "")
    {
        // The words are split at blanks, so no value in a test may hold a blank itself. An empty
        // argument leaves two blanks in a row, which must not give an empty word, or codes and
        // values would change places. Sixteen lines come before the first entity when tables and
        // blocks are empty, which the line numbers in the expected errors rely on.
        const std::string words = "0 SECTION 2 TABLES " + tables + " 0 ENDSEC 0 SECTION 2 BLOCKS " + blocks +
                                  " 0 ENDSEC 0 SECTION 2 ENTITIES " + entities + " 0 ENDSEC 0 EOF";
        std::string text;
        for (const std::string_view word : cppSplit(words))
            text += std::string(word) + "\n";
        return text;
    }

    /// Reads into the cell TOP of an empty database.
    Outcome read(const std::string& contents) const
    {
        // Cells of an earlier reading would otherwise still be there, and a second TOP would fail
        // with "Cell already exists". The cell takes its name from the file, so the file must be
        // called TOP.dxf.
        db::closeLibs();
        return runSteps({"read-dxf", writeFile("TOP.dxf", contents)});
    }

    // The block's base point (1, 0) is taken off its line from (1, 0) to (3, 1), so at 1000 units
    // to one drawing unit the cell holds a line from (0, 0) to (2000, 1000).
    const std::string leaf = "0 BLOCK 2 leaf 10 1 20 0 0 LINE 8 a 10 1 20 0 11 3 21 1 0 ENDBLK";
};

TEST_F(DxfIn, SamplesHoldWhatEzdxfFinds)
{
    REQUIRE_SAMPLES();
    for (const std::string& file : samplesIn("dxf")) {
        SCOPED_TRACE(file);
        const Outcome outcome = read(readFile(file));
        // The bool turns into the expected status: 1 for a sample with an orientation that cannot
        // be kept, 0 for the others. The contents are compared in both cases.
        EXPECT_THAT(outcome, ExitsWith(outcome.err.find("Unsupported orientation") != std::string::npos));
        EXPECT_EQ(describe(lib()), describeWithEzdxf(file));
    }
}

TEST_F(DxfIn, SamplesAreWrittenAgainWithoutNamingTheirCell)
{
    REQUIRE_SAMPLES();
    // Areas are written as closed polylines, wide paths among them, and so are only counted.
    const auto drawing = [](const Strings& lines) {
        // Holds the lines to be compared one by one, and beside them the number of polygons and
        // paths.
        std::pair<Strings, size_t> found;
        for (const std::string& line : lines) {
            if (!line.starts_with("TOP "))
                continue;
            if (line.starts_with("TOP polygon ") || line.starts_with("TOP path "))
                ++found.second;
            else
                found.first.push_back(line);
        }
        return found;
    };
    for (const std::string& file : samplesIn("dxf")) {
        SCOPED_TRACE(file);
        db::closeLibs();
        const std::string written = tempPath("written.dxf");
        // With --keep-going the drawing is still written after the read has reported an
        // orientation, and the exit status still tells of that error. No cell is named for the
        // write, so it has to find the drawing's top cell by itself.
        const Outcome outcome = runSteps(
            {"--keep-going", "read-dxf", writeFile("TOP.dxf", readFile(file)), "write-dxf", written});
        EXPECT_THAT(outcome, ExitsWith(outcome.err.find("Unsupported orientation") != std::string::npos));
        EXPECT_THAT(describeWithEzdxf(written, "--audit"), Not(Contains(HasSubstr("audit:"))));
        EXPECT_EQ(drawing(describeWithEzdxf(written)), drawing(describe(lib())));
    }
}

TEST_F(DxfIn, EntitiesBecomeShapes)
{
    // An arc is described by its start and its sweep, so 350 to 10 degrees becomes 350 and 20. Two
    // bulges of 1 make a full circle of radius 1, and a width of 2 fills it out to radius 2. Of
    // the widths 1 and 3 the path keeps the larger. The groups after code 101 must not replace the
    // text's own place and height, and 450.00005 degrees still counts as a quarter turn. A HATCH
    // and a polyline without points leave no shape.
    const struct {
        const char* entities;
        Strings expected;
    } cases[] = {
        {"0 ARC 8 a 10 0 20 0 40 1 50 350 51 10", {"TOP arc 0 0 1000 350.000 20.000 a"}},
        {"0 ELLIPSE 8 a 10 10 20 10 11 0 21 -4 40 0.5", {"TOP ellipse 10000 10000 2000 4000 a"}},
        {"0 LWPOLYLINE 8 a 90 2 70 1 43 2 10 0 20 0 42 1 10 2 20 0 42 1", {"TOP ellipse 1000 0 2000 2000 a"}},
        {"0 POLYLINE 8 a 40 1 41 3 0 VERTEX 10 0 20 0 0 VERTEX 10 9 20 0 0 SEQEND 0 HATCH 8 b",
         {"TOP path 0 0 9000 0 3000 a"}},
        {"0 LWPOLYLINE 8 a 90 2 10 0 20 0 10 1 20 0 0 LWPOLYLINE 8 b", {"TOP path 0 0 1000 0 0 a"}},
        {"0 MTEXT 10 1 20 2 40 3 71 6 50 -90 1 t 101 Embedded 10 1 20 0 11 5 21 5 40 9 71 1",
         {"TOP label 1000 2000 3 3.000 7"}},
        {"0 TEXT 10 0 20 0 40 1 50 450.00005 72 1 73 2 1 t", {"TOP label 0 0 1 1.000 4"}},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(read(drawing(c.entities)), Succeeds()) << c.entities;
        EXPECT_EQ(describe(lib()), c.expected);
    }
}

TEST_F(DxfIn, OutlinesKeepTheirOrderClosingSideAndEveryPoint)
{
    // 70,000 points are more than a 16-bit count can hold, so a shortened count would show in the
    // size checked at the end.
    std::string zigzag = "0 LWPOLYLINE 8 a 90 70000 ";
    for (int i = 0; i < 70'000; ++i)
        zigzag += cppFormat("10 %d 20 %d ", i, i % 2);
    ASSERT_THAT(read(drawing("0 SOLID 8 a 10 0 20 0 11 1 21 0 12 0 22 1 13 1 23 1 "
                             "0 LWPOLYLINE 8 a 90 3 70 129 43 0.1 10 0 20 0 10 1 20 0 10 0 20 1 " +
                             zigzag)),
                Succeeds());

    const auto shapes = view("TOP").shapes(0).snapshot();
    // A SOLID gives its last two corners crosswise: (0, 1) comes before (1, 1) in the file. They
    // must be swapped, or the outline would cross itself like a bow tie.
    EXPECT_THAT(static_cast<polygon*>(shapes.at(0))->points(),
                ElementsAre(Point(0, 0), Point(1000, 0), Point(1000, 1000), Point(0, 1000)));
    // Flag 129 is 128 + 1, so the closing bit has to be tested alone and not by comparing the
    // whole value. The closed path starts and ends at (500, 0), the middle of its first side, so
    // that every corner is an inner one and gets a proper join.
    EXPECT_THAT(static_cast<path*>(shapes.at(1))->points(),
                ElementsAre(Point(500, 0), Point(1000, 0), Point(0, 1000), Point(0, 0), Point(500, 0)));
    EXPECT_EQ(static_cast<path*>(shapes.at(2))->points().size(), 70'000U);
}

// The sides of the last ring are 3001 units long, so their middle would be at 1500.5 and a path
// cannot start there exactly. The first line repeats the point (10, 0), which must not disturb the
// join or the ends.
TEST_F(DxfIn, WidePolylinesEndSquareAndJoinEveryCornerOfARing)
{
    // An open line, a ring, and a ring whose sides have no middle on the grid.
    const std::string entities =
        "0 LWPOLYLINE 8 L1D0 90 3 70 0 43 1 10 0 20 0 10 10 20 0 10 10 20 10 "
        "0 LWPOLYLINE 8 L1D0 90 4 70 1 43 0.5 10 20 20 0 10 30 20 0 10 30 20 10 10 20 20 10 "
        "0 POLYLINE 8 L1D0 70 1 40 0.2 41 0.2 0 VERTEX 10 40 20 0 0 VERTEX 10 43.001 20 0 "
        "0 VERTEX 10 43.001 20 3.001 0 VERTEX 10 40 20 3.001 0 SEQEND";
    // KLayout takes a file for DXF only when it begins with a header, and names the pair 1/0 L1D0.
    const std::string dxf = writeFile("TOP.dxf", "0\nSECTION\n2\nHEADER\n0\nENDSEC\n" + drawing(entities));
    // The layer is made before the read, so that the name L1D0 in the drawing finds the pair 1/0
    // and the stream file carries the same pair that KLayout uses for the drawing.
    tech().getLayerNum({1, 0}, true);
    const std::string gds = tempPath("TOP.gds");
    ASSERT_THAT(runSteps({"read-dxf", dxf, "write-gds", gds}), Succeeds());
    EXPECT_TRUE(sameLayout(gds, dxf));
}

TEST_F(DxfIn, InsertsAreScaledThenTurnedAndOnlyTheTurnMovesTheGrid)
{
    const struct {
        const char* groups;
        // A negative scale mirrors before the turn: a scale of -1 along x followed by 180 degrees
        // maps (x, y) to (x, -y), which is MX. An angle of 3870 is ten full turns and 270.
        orient_t orient;
        // Rows, columns, the step between rows and the step between columns. Counts of 0 or below
        // are taken as 1. A quarter turn swaps the two directions: 3 columns 10 apart become 3
        // rows with a step of 10,000, and 2 rows 20 apart become 2 columns with a step of -20,000.
        // Mirroring by a negative scale leaves the steps as they are.
        Grid grid;
        // The box covers the whole array. In the last case the turned leaf spans -1000 to 0 by 0
        // to 2000, and the steps stretch this to -21,000 and 22,000.
        Rect box;
    } cases[] = {
        {"50 -90", R270, {}, {0, -2000, 1000, 0}},
        {"50 180 41 -1", MX, {}, {0, -1000, 2000, 0}},
        {"50 3870 42 -1", MYR90, {}, {-1000, -2000, 0, 0}},
        {"41 -2 42 -2 70 0 71 -3", R180, {}, {-4000, -2000, 0, 0}},
        {"41 -1 70 3 71 0 44 10", MY, {1, 3, 0, 10'000}, {-2000, 0, 20'000, 1000}},
        {"50 90 70 3 71 2 44 10 45 20", R90, {3, 2, 10'000, -20'000}, {-21'000, 0, 0, 22'000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.groups);
        ASSERT_THAT(read(drawing(std::string("0 INSERT 2 leaf 10 0 20 0 ") + c.groups, leaf)), Succeeds());
        const inst* placed = view("TOP").insts().front();
        EXPECT_EQ(placed->orient(), c.orient);
        EXPECT_EQ(placed->grid(), c.grid);
        EXPECT_EQ(view("TOP").bBox(), c.box);
    }
}

/// A header that makes ezdxf read the subclasses that it wants of an LWPOLYLINE or MTEXT.
const std::string r2000 = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n";

TEST_F(DxfIn, EntitiesSeenFromBelowLandMirroredWhereEzdxfAndKLayoutPutThem)
{
    // With the extrusion (0 0 -1), an entity's own x axis runs the other way, and so does an array's grid.
    const std::string below = " 210 0 220 0 230 -1 ";
    const std::string block =
        "0 BLOCK 2 leaf 10 1 20 0 0 SOLID 8 L1D0 10 1 20 0 11 4 21 0 12 4 22 1 13 4 23 1 "
        "0 ENDBLK";
    const std::string entities =
        "0 CIRCLE 8 L1D0 10 10 20 0 40 1" + below + "0 ARC 8 L1D0 10 20 20 5 40 2 50 10 51 100" + below +
        "0 SOLID 8 L1D0 10 1 20 1 11 3 21 1 12 1 22 2 13 3 23 2" + below +
        "0 LWPOLYLINE 100 AcDbEntity 8 L1D0 100 AcDbPolyline 90 3 70 1 10 30 20 0 10 34 20 0 10 34 20 3" +
        below + "0 POLYLINE 8 L1D0 70 0 40 0.5 41 0.5" + below +
        "0 VERTEX 10 40 20 0 0 VERTEX 10 45 20 2 0 SEQEND " + "0 TEXT 10 5 20 6 40 1 50 90 1 t" + below +
        "0 MTEXT 100 AcDbEntity 100 AcDbMText 10 1 20 2 40 3 71 1 50 0 1 m" + below +
        "0 INSERT 2 leaf 10 100 20 50" + below;
    // KLayout mirrors the place of an array but not its grid, so the array is left to ezdxf.
    const std::string array = "0 INSERT 2 leaf 10 0 20 -50 50 90 70 2 71 3 44 10 45 20" + below;

    const std::string flat = writeFile("TOP.dxf", r2000 + drawing(entities, block));
    tech().getLayerNum({1, 0}, true);
    const std::string gds = tempPath("TOP.gds");
    ASSERT_THAT(runSteps({"read-dxf", flat, "write-gds", gds}), Succeeds());
    // The circle's centre 10 along its own x axis lands at -10,000, and the insert at 100 lands at
    // -100,000, while y stays as it is.
    EXPECT_THAT(describe(lib()), AllOf(Contains("TOP ellipse -10000 0 1000 1000 L1D0"),
                                       Contains("TOP insert leaf -100000 50000 6 1.000")));
    EXPECT_TRUE(sameLayout(gds, flat, {"texts=none", "slack=5", "polylines=2"}));

    const std::string arrayed = writeFile("arrayed.dxf", r2000 + drawing(entities + array, block));
    // The contents are read under the name TOP.dxf, which the flat drawing uses too, so the flat
    // drawing must have been compared with its stream before this.
    ASSERT_THAT(read(readFile(arrayed)), Succeeds());
    // The quarter turn sends the column step (10, 0) to (0, 10) and the row step (0, 20) to (-20,
    // 0). The view from below then flips x, which leaves (0, 10,000) and (20,000, 0).
    EXPECT_THAT(describe(lib()), Contains("TOP insert leaf 0 -50000 5 1.000 2x(0,10000) 3x(20000,0)"));
    EXPECT_EQ(describe(lib()), describeWithEzdxf(arrayed));
}

// Seen from above, a tilted shape is foreshortened: a circle of radius 1 whose extrusion has the z
// part 0.8 falls as an ellipse with half axes 1 and 0.8.
TEST_F(DxfIn, AnEntityThatDoesNotLieFlatIsReadAsItFallsOnTheDrawingAndNamed)
{
    // A 3D polyline gives its points in the drawing's coordinates, whatever its extrusion.
    const std::string dxf = writeFile(
        "tilted.dxf", r2000 + drawing("0 CIRCLE 5 2A 8 a 10 10 20 0 30 1 40 1 210 0.6 220 0 230 0.8 "
                                      "0 LWPOLYLINE 100 AcDbEntity 8 a 100 AcDbPolyline 90 2 38 2 10 0 20 0 "
                                      "10 0 20 5 210 0 220 0.28 230 -0.96 "
                                      "0 POLYLINE 8 a 70 8 210 0 220 1 230 0 0 VERTEX 10 1 20 2 30 3 "
                                      "0 VERTEX 10 4 20 5 30 6 0 SEQEND"));
    const Outcome outcome = read(readFile(dxf));
    ASSERT_THAT(outcome, Succeeds());
    EXPECT_EQ(describe(lib()), describeWithEzdxf(dxf));
    // The whole error text is compared, which also proves that the 3D polyline, marked by flag 8,
    // causes no warning. The handle 2A is named where the entity has one, and the LWPOLYLINE has
    // none.
    EXPECT_EQ(outcome.err,
              "warning: CIRCLE 2A on layer a in cell TOP has the extrusion (0.6 0 0.8), which does "
              "not lie along the z axis: it is read as it falls on the drawing's plane\n"
              "warning: LWPOLYLINE on layer a in cell TOP has the extrusion (0 0.28 -0.96), which "
              "does not lie along the z axis: it is read as it falls on the drawing's plane\n");
}

TEST_F(DxfIn, LayersGetColoursFillsAndStreamPairs)
{
    ASSERT_THAT(read(drawing("0 CIRCLE 8 off 40 1 0 HATCH 2 solid 0 CIRCLE 8 wire 62 300 40 1", "",
                             "0 LAYER 2 off 62 -13")),
                Succeeds());
    // A negative colour number marks a layer that is switched off. The colour is still that of 13,
    // the number without its sign.
    EXPECT_EQ(tech().layerTable(0).color, (Color{165, 82, 82}));
    EXPECT_EQ(tech().layerTable(0).fillType, lyrFillType::Outline);
    EXPECT_STREQ(tech().getLayerName(1), "wire");
    // 300 lies beyond the 255 entries of the colour table, and the layer ends up white.
    EXPECT_EQ(tech().layerTable(1).color, (Color{255, 255, 255}));
    EXPECT_EQ(tech().layerTable(1).fillType, lyrFillType::Solid);
    // The name "wire" holds no stream pair, so the layer gets its own number, 1, with the data
    // type 0.
    EXPECT_THAT(tech().getLayerGDSPair(1), ElementsAre(GdsPair{1, 0}));
}

TEST_F(DxfIn, ASecondDrawingMayShareTheSpacesButNoCell)
{
    const std::string spaces =
        drawing("", "0 BLOCK 2 *Model_Space 0 ENDBLK 0 BLOCK 2 $PAPER_SPACE12 0 ENDBLK");
    ASSERT_THAT(read(spaces), Succeeds());
    // This goes through runSteps because the fixture's read would close the library and with it
    // the cells of the first drawing. Both drawings hold blocks for the same spaces, which must
    // not count as a clash.
    EXPECT_THAT(runSteps({"read-dxf", writeFile("second.dxf", spaces)}), Succeeds());
    EXPECT_EQ(runSteps({"read-dxf", tempPath("second.dxf"), "--dbu", "5"}).err,
              "error: Cell already exists: second\n");
    // The refused read asked for another resolution with --dbu, and the library must keep the one
    // it had.
    EXPECT_EQ(lib().dbuPerUU(), 1000);
}

TEST_F(DxfIn, AWriteWithoutACellTakesTheDrawingThatWasRead)
{
    // The spaces and a block that nothing inserts are cells that nothing places.
    const std::string file = writeFile(
        "plan.dxf", drawing("0 LINE 8 a 10 0 20 0 11 1 21 1",
                            "0 BLOCK 2 *Model_Space 0 ENDBLK 0 BLOCK 2 *Paper_Space 0 ENDBLK " + leaf));
    const std::string written = tempPath("written.dxf");
    // What is written is told by its one line, or the run fails with an error.
    const struct {
        // The drawing that was read is remembered for each library: after a visit to the library
        // other, going back to work still writes the drawing that was read there. A cell named
        // with --cell on the write comes before the remembered one.
        Strings steps;
        const char* error;
        const char* line;
    } cases[] = {
        {{"read-dxf", file, "write-dxf", written}, nullptr, "TOP line 0 0 1000 1000 a"},
        {{"read-dxf", file, "--cell", "floor", "write-dxf", written}, nullptr, "TOP line 0 0 1000 1000 a"},
        {{"read-dxf", file, "write-dxf", written, "--cell", "leaf"}, nullptr, "TOP line 0 0 2000 1000 a"},
        {{"read-dxf", file, "library", "other", "read-dxf", file, "--cell", "x", "library", "work",
          "write-dxf", written},
         nullptr,
         "TOP line 0 0 1000 1000 a"},
        {{"read-dxf", file, "library", "other", "write-dxf", written},
         "error: Library other has 0 top cells with view layout; name a cell with --cell\n",
         nullptr},
    };
    for (const auto& c : cases) {
        // Each case reads plan.dxf afresh, and a cell left by the case before would make that
        // fail.
        db::closeLibs();
        const Outcome outcome = runSteps(c.steps);
        if (!c.line) {
            EXPECT_THAT(outcome.err, HasSubstr(c.error));
            continue;
        }
        EXPECT_THAT(outcome, Succeeds());
        EXPECT_THAT(describeWithEzdxf(written), ElementsAre(c.line)) << outcome.err;
    }
}

TEST_F(DxfIn, FaultsAreErrors)
{
    const std::string whole = drawing("0 LINE 10 0 20 0 11 1 21 1");
    const struct {
        std::string contents;
        const char* message;
    } cases[] = {
        {"", "No DXF section"},
        {"junk\nmore junk\n", "DXF line 1: the group code \"junk\" is not a number\n"},
        {drawing("0 LINE 8 a xx 1 10 0"), "DXF line 21: the group code \"xx\" is not a number\n"},
        {drawing("0 LINE 10 0 20 0 11 1 21 1 1.5 x"), "the group code \"1.5\" is not a number"},
        {whole.substr(0, whole.size() - 6), "ends before its EOF"},
        {drawing("", leaf + " " + leaf), "Cell already exists: leaf"},
        {drawing("0 INSERT 2 nowhere"), "Inst master nowhere is unbound!"},
        {drawing("0 INSERT 2 a", "0 BLOCK 2 a 0 INSERT 2 b 0 ENDBLK 0 BLOCK 2 b 0 INSERT 2 a 0 ENDBLK"),
         "Recursive placement of inst I0 in cell b!"},
        {drawing("0 INSERT 2 leaf 50 90.0002", leaf), "Unsupported orientation 90.000200 for instance leaf"},
        {drawing("0 INSERT 2 leaf 70 65536", leaf), "Array count 65536"},
        {drawing("0 CIRCLE 10 1e7 40 1"), "out of range"},
        {drawing("0 ARC 40 1 50 -inf 51 nan"), "ARC with the value -inf of group code 50"},
        {drawing("0 INSERT 2 leaf 41 -0", leaf), "Instance leaf has a scale of 0"},
        {drawing("0 CIRCLE 40 -1 0 ARC 40 -2 0 ELLIPSE 11 1 40 0"),
         "ELLIPSE with the axis ratio 0 in cell TOP"},
        {drawing("0 SOLID 10 0 20 0 11 1 21 1 12 2 22 2 13 2 23 2"), "Bad solid!"},
        {drawing("0 LWPOLYLINE 90 1073741824 10 0 20 0"), "bad count"},
        {drawing("0 LWPOLYLINE 90 1 10 0 20 0 10 1 20 1"), "announces 1 points and has 2"},
        {drawing("0 SPLINE 72 99999"), "announces 99999 points and has 0"},
        {drawing("0 TEXT 1 " + std::string(1023, 'x')), "DXF line 20: a line of 1023 characters"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = read(c.contents);
        EXPECT_THAT(outcome, ExitsWith(1)) << c.message;
        EXPECT_THAT(outcome.err, HasSubstr(c.message));
    }
    // 1022 characters is the longest line that is taken, one fewer than in the last fault above.
    EXPECT_THAT(read(drawing("0 TEXT 1 " + std::string(1022, 'x'))), Succeeds());
    // Codes may stand between blanks, and after the end of the drawing anything may follow.
    std::string padded = drawing("0 LINE 10 0 20 0 11 1 21 1");
    padded.replace(padded.find("\n10\n"), 4, "\n  10 \r\n");
    EXPECT_THAT(read(padded + "\njunk\n"), Succeeds());
    // The cell is named here, so its name need not be drawn from the path and the failure has to
    // come from reading the file.
    for (const std::string& unreadable : {tempPath("missing"), tempPath("")})
        EXPECT_THAT(runLayoutio({"read-dxf", unreadable, "--cell", "a"}), ExitsWith(1));
}

TEST_F(DxfIn, CorruptDrawingsAreReadOrReportedButNeverCrashOrHang)
{
    // One drawing with many kinds of entity, so that damage to single lines reaches the code for
    // counts, widths, bulges, arrays and embedded groups.
    const std::string whole = drawing(
        "0 INSERT 2 leaf 10 1 20 1 41 -1 50 90 70 2 71 3 44 1 45 2 0 ARC 8 a 10 0 20 0 40 1 50 0 51 90 "
        "0 CIRCLE 8 a 10 0 20 0 40 1 0 ELLIPSE 8 a 10 0 20 0 11 2 21 0 40 0.5 0 HATCH 8 a 2 SOLID 70 1 "
        "0 LWPOLYLINE 8 b 90 3 70 1 43 0.5 10 0 20 0 42 1 10 1 20 0 10 1 20 1 "
        "0 POLYLINE 8 b 66 1 70 0 40 1 41 2 0 VERTEX 10 0 20 0 0 VERTEX 10 5 20 0 0 SEQEND "
        "0 SOLID 8 c 10 0 20 0 11 1 21 0 12 0 22 1 13 1 23 1 0 TEXT 8 d 10 0 20 0 40 1 50 90 72 1 1 t "
        "0 MTEXT 10 1 20 2 40 3 71 5 1 m 101 Embedded 10 9 20 9 "
        "0 SPLINE 70 8 71 3 72 2 73 1 40 0 40 1 10 0 20 0",
        leaf, "0 TABLE 2 LAYER 70 1 0 LAYER 2 a 70 0 62 3 6 CONTINUOUS 0 ENDTAB");
    const auto lines = cppSplit(whole, "\n");
    // Joins the lines from the first index up to, but not including, the second, so an empty range
    // gives an empty text.
    const auto joined = [&](size_t from, size_t to) {
        std::string text;
        for (size_t i = from; i < to; ++i)
            text += std::string(lines[i]) + "\n";
        return text;
    };

    std::vector<std::string> variants;
    // Each line gives eleven variants: the drawing cut off before it, the drawing without it,
    // which makes codes and values change places from there on, and the drawing with nine other
    // values in its place. Among these, -2147483649 is one below the smallest 32-bit integer.
    for (size_t i = 0; i < lines.size(); ++i) {
        variants.push_back(joined(0, i));
        variants.push_back(joined(0, i) + joined(i + 1, lines.size()));
        for (const char* value : {"", "-1", "0", "nan", "inf", "1e300", "-2147483649", "4000001", "x"})
            variants.push_back(joined(0, i) + value + "\n" + joined(i + 1, lines.size()));
    }
    for (size_t i = 0; i < variants.size(); ++i) {
        const int status = read(variants[i]).status;
        // Damage may go unnoticed or be reported, so both statuses are right. The failing variant
        // is printed whole, since its index alone would tell little.
        EXPECT_TRUE(status == 0 || status == 1) << variants[i];
    }
}

TEST_F(DxfIn, MergingJoinsLinesAndArcsIntoPolygons)
{
    cellView& top = view("TOP");
    // Everything is drawn on layer 0, the layer whose shapes are looked at after the merge.
    const auto draw = [&](std::vector<Point> points) { top.dbCreateLine(points, 0); };
    draw({{1000, 0}, {1000, -1000}, {1000, -1500}});
    draw({{-1000, 0}, {-1000, -1000}, {1000, -1000}});
    // The half circle from (1000, 0) over to (-1000, 0) closes the outline that the two lines
    // leave open at the top. The first line runs on to (1000, -1500), past the corner where the
    // second one ends.
    top.dbCreateArc({0, 0}, 1000, 1000, 0, 180, 0);
    draw({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});

    io_DxfIn::mergeLayers(&top);

    // Four shapes were drawn, and the merged polygon is the fifth.
    EXPECT_EQ(top.getNumShapes(), 5U);
    // The box stops at -1000, so the loose end down to -1500 is not part of the polygon. The small
    // square lies inside the outline and is reported as a hole.
    EXPECT_EQ(top.shapes(0).snapshot().back()->bBox(), Rect(-1000, -1000, 1000, 1000));
    EXPECT_THAT(errors, ElementsAre("hole encountered!\n"));
    EXPECT_THAT(messages, HasSubstr("Post merge shape count = 2\n"));
}

} // namespace
