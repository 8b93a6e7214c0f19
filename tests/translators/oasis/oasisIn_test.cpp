/*
 * Builds small OASIS files from bytes, reads them, and checks the resulting cells, shapes,
 * instances and messages. Most cases go through OasisIn::read(), which runs the read-oasis step; a
 * few drive io_OasisIn directly, for its top cell, its abort or its errors. The records lean on
 * the modal variables of the format: a field whose bit is not set in the info byte takes the value
 * of an earlier record, so their order matters. Reads within a case share the library unless
 * db::closeLibs() is called.
 */
#include "tests/platform/liboasis/oasisBytes.h"
#include "tests/support/support.h"
#include "tests/support/window.h"
#include "translators/oasis/io_OasisIn.h"

#include <QProgressBar>
#include <QToolButton>

namespace test::oasis {
namespace {

using cdb::Point;
using cdb::Rect;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

struct OasisIn : DbTest {
    /// Reads the records, which begin within the cell "A", with the options of `read-oasis`.
    Outcome read(const Bytes& records, const Strings& options = {}, const Bytes& unit = {0, 1000})
    {
        // The records belong to the cell "A" until one of them is another CELL. The default unit
        // {0, 1000} is a whole number, 1000 units per micron.
        Strings steps = {"read-oasis", writeFile("in.oas", file({CELL, "A", records}, unit))};
        steps.insert(steps.end(), options.begin(), options.end());
        return runSteps(steps);
    }

    static std::vector<cdb::shape*> shapesOn(int16_t layer, std::string_view cell = "A")
    {
        return view(cell).shapes(tech().getLayerNum({layer, 0}, false)).snapshot();
    }
};

Bytes place(const char* cell)
{
    return {PLACEMENT, info(0x80), cell};
}

TEST_F(OasisIn, OffsetsComeBeforeTheScaleWhichTruncates)
{
    // The library has 1000 units per micron before the read, so the offsets are 1000 and 2000.
    // Left is (-1003 + 1000) * 0.5 = -1.5, cut to -1; bottom is 2005 * 0.5, cut to 1002. Sizes are
    // scaled by themselves: the height 7 gives 3, so the top is 1005, not 1006. The circle takes
    // its centre from the rectangle's corner, and its radius 9 gives 4.
    ASSERT_THAT(read({rectangle(1, -1003, 5, 11, 7), CIRCLE, info(0x21), 2, 9, //
                      PLACEMENT, info(0x88), "B", 1, 1, 0, 101, 200, CELL, "B"},
                     {"--x-offset", "1", "--y-offset", "2", "--scale", "0.5"}, {0, 2000}),
                Succeeds());
    // The offsets are in the units that the library had before it took the file's.
    EXPECT_EQ(lib().dbuPerUU(), 2000);
    EXPECT_EQ(shapesOn(1).at(0)->bBox(), Rect(-1, 1002, 4, 1005));
    EXPECT_EQ(shapesOn(2).at(0)->bBox(), Rect(-5, 998, 3, 1006));
    EXPECT_EQ(view("A").insts().front()->origin(), Point(500, 1000));
    EXPECT_EQ(view("A").insts().front()->grid(), (cdb::Grid{2, 3, 100, 50}));
}

TEST_F(OasisIn, WhatEndsBeyond32BitsIsAnError)
{
    // The rows pass the limit in different ways: position plus size, scale, offset, radius, the
    // full path width of 2 * 2^30, and the reach of an array. In the last, the origin 1500000000
    // and the pitch 1610612736 fit alone, but the second copy lies beyond.
    const std::pair<Bytes, Strings> cases[] = {
        {rectangle(1, INT_MAX - 5, 0, 6, 1), {}},
        {rectangle(1, 1 << 30, 0, 1, 1), {"--scale", "2"}},
        {rectangle(1, 0, 0, 1, 1), {"--y-offset", "3000000"}},
        {{CIRCLE, info(0x33), 1, 0, 10, s(INT_MIN + 5)}, {}},
        {{PATH, info(0xe3), 1, 0, 1 << 30, 0x05, 0, 1, s(9)}, {}},
        {{PLACEMENT, info(0x88), "B", 2, 0, 1 << 29}, {"--scale", "3", "--x-offset", "500000"}},
    };
    for (const auto& [records, options] : cases) {
        const Outcome outcome = read(records, options);
        EXPECT_THAT(outcome, ExitsWith(1));
        EXPECT_THAT(outcome.err, HasSubstr("byte offset 37: a coordinate or size does not fit"));
    }
    // The width needs 32 unsigned bits, but it is the corners that count: INT_MIN + UINT32_MAX is
    // INT_MAX, which fits.
    ASSERT_THAT(read({RECTANGLE, info(0x73), 1, 0, uint64_t(UINT32_MAX), 1, s(INT_MIN)}), Succeeds());
    EXPECT_EQ(view("A").bBox(), Rect(INT_MIN, 0, INT_MAX, 1));
}

TEST_F(OasisIn, ASenselessUnitIsReportedAndNotTaken)
{
    // The first number is the type of the real: 0 is a positive whole number and 1 a negative one,
    // so the first two units are 0 and -5.
    for (const Bytes& unit : {Bytes{0, 0}, Bytes{1, 5}, Bytes{6, raw({0, 0, 0xc0, 0x7f})}}) {
        EXPECT_THAT(read({}, {}, unit), ExitsWith(1));
        EXPECT_EQ(lib().dbuPerUU(), 1000);
        EXPECT_EQ(lib().metresPerDbu, 1e-9);
    }
}

TEST_F(OasisIn, WhatTheLibraryHoldsKeepsItsSizeUnderTheFilesUnit)
{
    // A file at 2000 raises the library: the held square grows from 100 to 200 units, and the
    // file's numbers are taken as they are. At 1500 the library stays at 1000 with an error, and
    // the file's shapes are scaled instead: 300 * 1000 / 1500 = 200. At 500 they double.
    const struct {
        int fileUnit;
        int status, dbuPerUU;
        Rect read;
    } cases[] = {
        {2000, 0, 2000, {300, 0, 450, 150}},
        {1500, 1, 1000, {200, 0, 300, 100}},
        {500, 1, 1000, {600, 0, 900, 300}},
    };
    for (const auto& c : cases) {
        db::closeLibs();
        view("held").dbCreateRect({0, 0, 100, 100}, tech().getLayerNum({1, 0}, true));
        const Outcome outcome = read(rectangle(1, 300, 0, 150, 150), {}, {0, uint64_t(c.fileUnit)});
        EXPECT_THAT(outcome, ExitsWith(c.status)) << c.fileUnit;
        EXPECT_EQ(lib().dbuPerUU(), c.dbuPerUU) << c.fileUnit;
        EXPECT_EQ(view("held").bBox(), Rect(0, 0, c.dbuPerUU / 10, c.dbuPerUU / 10)) << c.fileUnit;
        EXPECT_EQ(shapesOn(1).at(0)->bBox(), c.read) << c.fileUnit;
    }
}

TEST_F(OasisIn, AnglesGoTowardZeroToAQuarterTurn)
{
    // 540 is a full turn and 180, which flipped is MY. Other angles lose the rest toward zero,
    // with a warning: 45 becomes 0, and -100 becomes -90, the same as R270.
    const std::tuple<int, bool, orient_t, bool> cases[] = {
        {90, true, MXR90, false}, {-90, false, R270, false}, {540, true, MY, false},
        {45, false, R0, true},    {-100, false, R270, true},
    };
    for (const auto& [angle, flip, orient, warns] : cases) {
        const Outcome outcome =
            read({SCALED_PLACEMENT, info(0x82 + flip), "B", int(angle < 0), std::abs(angle)});
        EXPECT_EQ(view("A").insts().front()->orient(), orient) << angle;
        EXPECT_EQ(outcome.err.find(cppFormat("Unsupported rotation %d.000 for inst B", angle)) !=
                      std::string::npos,
                  warns);
    }
}

TEST_F(OasisIn, EachCopyOfAnIrregularRepetitionIsAPlacementWithTheProperties)
{
    // Three copies along x, at 0, 10 and 30; each has the messages of its placement.
    const Bytes along = {4, 1, 10, 20};
    const struct {
        Bytes placement;
        orient_t orient;
        double magnification;
        const char* message;
    } cases[] = {
        {{PLACEMENT, info(0x8b), "B", along}, MXR90, 1, nullptr},
        {{SCALED_PLACEMENT, info(0x8c), "B", 0, 2, along}, R0, 2, "Magnification 2.000000 for cell B\n"},
        {{SCALED_PLACEMENT, info(0x8a), "B", 0, 45, along},
         R0,
         1,
         "Unsupported rotation 45.000 for inst B\n"},
    };
    for (const auto& c : cases) {
        db::closeLibs();
        // The property record follows the placement and belongs to it, so all three copies must
        // get the name I7. B is defined only after it was placed.
        const Outcome outcome =
            read({c.placement, gdsProperty(102, "I7"), CELL, "B", rectangle(1, 0, 0, 5, 5)});
        ASSERT_THAT(outcome, Succeeds());
        std::vector<Point> origins;
        for (const cdb::inst* copy : view("A").insts()) {
            origins.push_back(copy->origin());
            EXPECT_EQ(copy->getMaster(), &view("B"));
            EXPECT_EQ(copy->orient(), c.orient);
            EXPECT_EQ(copy->magnification(), c.magnification);
            EXPECT_STREQ(copy->name(), "I7");
        }
        EXPECT_THAT(origins, ElementsAre(Point(0, 0), Point(10, 0), Point(30, 0)));
        const std::string message = c.message ? c.message : "for cell B";
        size_t count = 0;
        for (size_t at = outcome.err.find(message); at != std::string::npos;
             at = outcome.err.find(message, at + 1))
            ++count;
        EXPECT_EQ(count, c.message ? 3U : 0U) << outcome.err;
    }
}

TEST_F(OasisIn, ALargeArrayIsSplit)
{
    // The file stores counts less 2: 69998 and 0 mean 70000 by 2. A grid here ends at 65535
    // columns, so the second piece has the other 4465 and starts at 65535 * 10 = 655350.
    ASSERT_THAT(read({PLACEMENT, info(0x88), "B", 1, 69998, 0, 10, 20, CELL, "B", rectangle(1, 0, 0, 5, 5)}),
                Succeeds());
    const auto pieces = view("A").insts().snapshot();
    ASSERT_EQ(pieces.size(), 2U);
    EXPECT_EQ(pieces[0]->grid(), (cdb::Grid{2, 65535, 20, 10}));
    EXPECT_EQ(pieces[1]->grid(), (cdb::Grid{2, 4465, 20, 10}));
    EXPECT_EQ(pieces[1]->origin(), Point(655350, 0));
    EXPECT_EQ(view("A").bBox(), Rect(0, 0, 699995, 25));
}

TEST_F(OasisIn, APathKeepsItsOutlineInEveryConversion)
{
    using cdb::ObjKind;
    using cdb::PathStyle;
    const std::tuple<int, int, PathStyle> cases[] = {
        {0, 0, PathStyle::Flush},    {5, 5, PathStyle::HalfWidth},  {3, 3, PathStyle::Explicit},
        {5, 0, PathStyle::Explicit}, {-2, -4, PathStyle::Explicit},
    };
    for (const auto& [start, end, style] : cases) {
        // The first path runs left from 0 to -100, so its start extension adds on the right and
        // its end extension on the left; an end of -4 pulls that side in to -96. The second path
        // has a bend and takes layer, width and extensions from the first.
        const Bytes paths = {PATH, info(0xe3), 1, 0, 5,     0x0f, s(start), s(end), 0, 1, s(-100), //
                             PATH, info(0x20), 0, 2, s(50), s(50)};
        // Only flush and half-width ends become a segment; a path with other extensions stays a
        // path.
        const ObjKind segment = style == PathStyle::Explicit ? ObjKind::Path : ObjKind::HSeg;
        for (const auto& [mode, kind] : {std::pair("rectangles", ObjKind::Rectangle),
                                         std::pair("segments", segment), std::pair("keep", ObjKind::Path)}) {
            read(paths, {"--paths", mode});
            ASSERT_EQ(shapesOn(1).size(), 2U);
            EXPECT_EQ(shapesOn(1)[0]->kind(), kind);
            EXPECT_EQ(shapesOn(1)[0]->bBox(), Rect(-100 - end, -5, start, 5));
            EXPECT_EQ(static_cast<cdb::path*>(shapesOn(1)[1])->stroke(),
                      (cdb::Stroke{10, style, start, end}));
        }
    }
}

TEST_F(OasisIn, DegenerateShapesAreReportedAndKept)
{
    // The records after the rectangle leave out the layer and position, and the first two also the
    // size, so they take over 1, (3 4) and 0 by 2. The types of CTRAPEZOID end at 25, so 26 is
    // reported and not stored: seven records give six shapes.
    const Bytes shapes = {rectangle(1, 3, 4, 0, 2),
                          TRAPEZOID,
                          info(0),
                          s(0),
                          s(0),
                          CTRAPEZOID,
                          info(0x80),
                          24, //
                          POLYGON,
                          info(0x20),
                          2,
                          1,
                          4,
                          PATH,
                          info(0xe0),
                          1,
                          0x05,
                          2,
                          0, //
                          PATH,
                          info(0x20),
                          2,
                          1,
                          0,
                          CTRAPEZOID,
                          info(0xc0),
                          26,
                          1};
    const std::string reported = read(shapes).err;
    for (const char* message :
         {"Rectangle with zero width/height (0/2) on layer 1 in cell A at (3 4)\n",
          " Trapezoid with zero width/height (0/2) on layer 1 in cell A\n",
          "CTrapezoid with zero width/height (0/2) on layer 1 in cell A\n",
          "Polygon with 2 points on layer 1 in cell A at (3 4)\n",
          "Path with 1 points found on layer 1 in A at (3 4)\n",
          "Path with 2 colinear vertices at (3 4) on layer 1 in cell A\n", "Invalid CTrapezoid type 26!\n"})
        EXPECT_THAT(reported, HasSubstr(message));
    EXPECT_EQ(shapesOn(1).size(), 6U);
    EXPECT_THAT(read(shapes, {"--no-check"}).err, Not(HasSubstr("on layer")));
}

TEST_F(OasisIn, GdsPropertiesNameNetsDevicesAndInstances)
{
    // Attribute 23 names a net, 7 a device and 102 an instance. The first rectangle is repeated,
    // and both copies get its properties. No net may come from attribute 23 on an instance, from a
    // property with just a number or just a string, or from one after CELLNAME, which belongs to
    // that name.
    ASSERT_THAT(read({RECTANGLE,
                      info(0x67),
                      1,
                      0,
                      1,
                      1,
                      2,
                      0,
                      5,
                      gdsProperty(23, "VDD"),
                      gdsProperty(7, "M1"), //
                      place("B"),
                      gdsProperty(102, "I42"),
                      gdsProperty(23, "no net"), //
                      rectangle(2, 0, 0, 1, 1),
                      PROPERTY,
                      info(0x15),
                      "S_GDS_PROPERTY",
                      8,
                      23, //
                      PROPERTY,
                      info(0x11),
                      11,
                      "no number",
                      CELLNAME,
                      "B",
                      gdsProperty(23, "of the name")}),
                Succeeds());
    EXPECT_THAT(namesOf(view("A").nets()), ElementsAre("VDD"));
    EXPECT_EQ(view("A").nets().front()->shapes().snapshot(), shapesOn(1));
    EXPECT_STREQ(shapesOn(1).at(1)->dbGetStringProp("devName"), "M1");
    EXPECT_STREQ(view("A").insts().front()->name(), "I42");
}

TEST_F(OasisIn, TellsTheTopCellAndTracesProperties)
{
    io_OasisIn reader;
    reader.setLib(&lib());
    reader.setVerbose(true);
    // S_TOP_CELL and its value "A" are given by number and defined only at the end, so they can be
    // resolved no earlier. The other property is named %s, which must reach the message unchanged
    // instead of acting as a format. Its value 2, 2 is the real 1/2.
    EXPECT_TRUE(reader.oaReadFile(writeFile(
        "in.oas", file({PROPERTY, info(0x17), 0, 15, 0,  CELL, "A",      PROPERTY,     info(0x34), "%s",
                        9,        s(-1),      2, 2,  10, "x",  PROPNAME, "S_TOP_CELL", PROPSTRING, "A"}))));
    EXPECT_STREQ(reader.getTopCell(), "A");
    EXPECT_THAT(messages, HasSubstr("# Property %s values ( -1 0.500000 x  ) ignored\n"));
    EXPECT_NE(lib().dbFindCellViewByName("A", "layout"), nullptr);
}

TEST_F(OasisIn, LayerNamesAtTheEndStillNameTheLayers)
{
    // The name covers layers 3 to 5 in datatype 0 and arrives after the rectangle has made its
    // layer. That layer must be renamed; adding another would make the count 2.
    const Outcome outcome =
        read({rectangle(3, 0, 0, 1, 1), LAYERNAME, "M1", 4, 3, 5, 3, 0}, {"--layer-names"});
    EXPECT_THAT(outcome.err, HasSubstr("Layer name M1 bounda=3 boundb=5\n"));
    EXPECT_STREQ(tech().getLayerName(shapesOn(3).at(0)->layer()), "M1");
    EXPECT_EQ(tech().numLayers(), 1);
}

TEST_F(OasisIn, ARepeatedCellFollowsTheDuplicatePolicy)
{
    const std::tuple<const char*, size_t, size_t> cases[] = {
        {"overwrite", 0, 1}, {"ignore", 1, 0}, {"merge", 1, 1}};
    for (const auto& [policy, first, second] : cases) {
        // Removes what the former policy left, so that A is repeated only within the file.
        lib().dbDeleteCellView("A", "layout");
        read({rectangle(1, 0, 0, 1, 1), CELL, "A", rectangle(2, 0, 0, 1, 1), gdsProperty(23, "N")},
             {"--duplicates", policy});
        EXPECT_EQ(shapesOn(1).size(), first) << policy;
        EXPECT_EQ(shapesOn(2).size(), second) << policy;
        EXPECT_EQ(view("A").getNumNets(), second) << policy;
    }
}

TEST_F(OasisIn, NamesThatMeetInOneCaseStayApart)
{
    // Single placements of each, and an array of the second, which moves the first aside before the first is
    // placed again. The file's own INV keeps its name.
    const auto single = [](const char* cell, int x) { return Bytes{PLACEMENT, info(0xa0), cell, s(x)}; };
    const Bytes array = {PLACEMENT, info(0xa8), "INV", s(200), 1, 0, 0, 10, 10};
    const Outcome outcome =
        read({single("inv", 0), array, single("inv", 300), single("INV", 100), //
              CELL, "inv", rectangle(1, 0, 0, 10, 10), CELL, "INV", rectangle(1, 0, 0, 20, 20)},
             {"--case", "upper"});
    ASSERT_THAT(outcome, Succeeds());
    EXPECT_THAT(outcome.err,
                HasSubstr("OASIS cell name inv reads as INV, which another cell of the file has; it "
                          "is named INV_1\n"));
    EXPECT_THAT(namesOf(lib().cells()), testing::UnorderedElementsAre("A", "INV", "INV_1"));
    ASSERT_EQ(view("A").getNumInsts(), 4U);
    // The placements of inv are at x 0 and 300 and their cell is 10 wide; those of INV are at 200
    // and 100 and 20 wide. The remainder thus tells which master is due.
    for (const auto* placed : view("A").insts())
        EXPECT_EQ(placed->getMaster()->bBox().width(), placed->origin().x % 300 == 0 ? 10 : 20);
}

TEST_F(OasisIn, ACircleCountsByThePointsOfItsPolygonTowardsTheCopyLimit)
{
    // 4,096 by 1,024 circles in a few hundred bytes.
    const Outcome outcome = read({CIRCLE, info(0x27), 1, 0, 5, 1, 4094, 1022, 10, 10});
    EXPECT_THAT(outcome, ExitsWith(1));
    EXPECT_THAT(outcome.err, HasSubstr("too large"));
    EXPECT_EQ(view("A").getNumShapes(), 0U);
}

TEST_F(OasisIn, AMappedCellGoesToItsLibraryAndItsLayers)
{
    cdb::library& other = *db::createLib("other");
    other.tech()->createLayer("first", "drawing");
    // The map is matched against the name after the change of case, so b is found as B. The text
    // abc is changed as well.
    ASSERT_THAT(read({rectangle(1, 0, 0, 1, 1), TEXT, info(0x43), "abc", 2, 0, place("b"), //
                      CELL, "b", rectangle(2, 0, 0, 7, 7)},
                     {"--case", "upper", "--cell-map", "other/leaf/abstract=B"}),
                Succeeds());
    const cdb::cellView* leaf = other.dbFindCellViewByName("leaf", "abstract");
    ASSERT_EQ(view("A").insts().front()->getMaster(), leaf);
    EXPECT_EQ(leaf->getLppList().at(0)->layer(), other.tech()->getLayerNum({2, 0}, false));
    EXPECT_EQ(view("A").bBox(), Rect(0, 0, 7, 7));
    EXPECT_STREQ(static_cast<cdb::label*>(shapesOn(2).at(0))->theLabel(), "ABC");
}

TEST_F(OasisIn, MissingMastersAndCyclesAreReported)
{
    const Outcome outcome = read({place("B"), place("nowhere"), CELL, "B", place("A")});
    EXPECT_THAT(outcome, ExitsWith(1));
    EXPECT_THAT(outcome.err, HasSubstr("Instance master nowhere is unbound!\n"));
    EXPECT_THAT(outcome.err, HasSubstr("Recursive placement of inst"));
}

TEST_F(OasisIn, AbortEndsTheReadAndBindsWhatCame)
{
    HostWindow window;
    // B holds 1000 by 1000 copies of a rectangle. The click comes once B exists, and fewer than
    // 100000 shapes show that the abort takes effect within a repetition, not just between
    // records.
    const std::string path =
        writeFile("in.oas", file({CELL, "A", place("B"), CELL, "B", RECTANGLE, info(0x67), 1, 0, 1, 1, 1, 998,
                                  998, 1, 1, CELL, "C"}));
    {
        // The block ends the life of the reader: the progress bar is still there after the read,
        // and it and the abort button must be gone with the reader.
        io_OasisIn reader;
        reader.setLib(&lib());
        window.onEvents([&] {
            if (lib().dbFindCellByName("B"))
                window.abortButton()->click();
        });
        EXPECT_TRUE(reader.oaReadFile(path));
        EXPECT_EQ(window.progressBar()->maximum(), int(readFile(path).size()));
    }
    // An abort is no failure: the read returns true and leaves a warning instead of an error.
    EXPECT_THAT(warnings, ElementsAre("Import OASIS aborted!\n"));
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_THAT(namesOf(lib().cells()), ElementsAre("A", "B"));
    EXPECT_LT(view("B").getNumShapes(), 100000U);
    EXPECT_EQ(view("A").bBox(), view("B").bBox());
    EXPECT_EQ(window.progressBar(), nullptr);
    EXPECT_EQ(window.abortButton(), nullptr);
}

TEST_F(OasisIn, NoCorruptionCrashesOrLosesItsOffset)
{
    REQUIRE_SAMPLES();
    for (const char* name : {"t3.1", "t5.1", "t8.6", "t9.1", "t11.4", "t14.1"}) {
        const std::string whole = readFile(sample(cppFormat("oasis/conformance-gpl/%s.oas", name)));
        // The first 13 bytes are the magic string of the format. The END record fills 256 bytes,
        // mostly padding, so the last 240 are left out.
        for (size_t at = 13; at < whole.size() - 240; ++at) {
            std::string damaged = whole;
            // The mask runs from 1 to 255 and is never 0, so the byte does change; at 13 it is 1 +
            // 481 % 255 = 227.
            damaged[at] = static_cast<char>(damaged[at] ^ (1 + at * 37 % 255));
            db::closeLibs();
            errors.clear();
            io_OasisIn reader;
            reader.setLib(&lib());
            // Damage can leave a readable file, so only a refused read must have told its offset.
            if (!reader.oaReadFile(writeFile("damaged.oas", damaged))) {
                ASSERT_THAT(errors, Contains(HasSubstr("at byte offset "))) << name << " " << at;
            }
        }
    }
}

} // namespace
} // namespace test::oasis
