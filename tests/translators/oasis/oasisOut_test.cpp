/*
 * Drives the step `write-oasis` over small libraries built in memory and checks what it puts in
 * the file. Two tests compare raw records byte for byte; most of the others read the file into a
 * second library and compare cells, boxes or counts there, or look at the exit code and messages.
 * The fixture ties this together: `write` leaves the file on disk and its contents in `bytes`, and
 * `readBack` loads that same file, so it belongs after the write whose result is wanted. The
 * source library stays loaded throughout, so one test can write it again with other options.
 */
#include "tests/platform/liboasis/oasisBytes.h"
#include "tests/support/support.h"

namespace test::oasis {
namespace {

using cdb::PathStyle;
using cdb::Point;
using cdb::Rect;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

struct OasisOut : DbTest {
    /// Writes the library with the options of `write-oasis`, into `bytes`.
    Outcome write(Strings options = {})
    {
        // The command and its path go in front, so callers pass nothing but the options that
        // follow them.
        options.insert(options.begin(), {"write-oasis", tempPath("out.oas")});
        Outcome outcome = runSteps(options);
        bytes = readFile(tempPath("out.oas"));
        return outcome;
    }

    /// The file as a library of its own.
    cdb::library& readBack()
    {
        // Each call loads one more library, so the count gives a name not used before, and copies
        // read earlier stay as they were.
        const std::string name = "back" + std::to_string(db::m_libs->count());
        // ASSERT_THAT returns without a value, which a function that returns a reference does not
        // allow, hence EXPECT_THAT.
        EXPECT_THAT(runSteps({"library", name, "read-oasis", tempPath("out.oas")}), Succeeds());
        return *db::getLibByName(name);
    }

    /// The boxes of the shapes on a layer of a cell that was read back.
    static std::vector<Rect> boxesOn(cdb::library& back, int16_t layer, const char* cell = "top")
    {
        // The layer number is looked up in the technology of the library passed in, not in that of
        // the source. The cell must have a layout view there.
        std::vector<Rect> boxes;
        for (const cdb::shape* shape :
             back.dbFindCellViewByName(cell, "layout")->shapes(back.tech()->getLayerNum({layer, 0}, false)))
            boxes.push_back(shape->bBox());
        return boxes;
    }

    static int layer(int16_t number) { return tech().getLayerNum({number, 0}, true); }

    // The child is given by name alone, so it may be created later or, as with `missing`, not at
    // all.
    static void place(const char* parent, const char* child, const char* viewName = "layout")
    {
        view(parent).dbCreateInst({"work", child, viewName}, {}, R0);
    }

    // Defines a via of two boxes and places it in `top`. A second call with the same name adds a
    // second instance at the same spot.
    static void addVia(const char* name)
    {
        cdb::via definition(name);
        definition.addViaLayer(layer(1), {0, 0, 10, 4});
        definition.addViaLayer(layer(2), {0, 0, 2, 2});
        lib().addVia(definition);
        view("top").dbCreateViaInst(name, {100, 0}, R90);
    }

    // Contents of the file after the latest `write`; offsets looked up in it are out of date after
    // the next one.
    std::string bytes;
};

// A field equal to the one last written is left out, and its bit in the info byte is clear. 0x63
// on a rectangle announces layer, datatype, width and height; the second rectangle differs in x
// alone, so 0x10 and one number are enough.
TEST_F(OasisOut, LeavesOutWhatTheModalVariablesHold)
{
    cdb::cellView& top = view("top");
    const cdb::MasterName leaf = view("leaf").masterName();
    const int metal = layer(1);
    top.dbCreateRect({0, 0, 5, 5}, metal);
    top.dbCreateRect({9, 0, 14, 5}, metal);
    // Starts at x = 9, where the second rectangle left the position, so no coordinate is written.
    // Width 8 is stored as half-width 4, and 0x0a asks for half-width extensions at both ends.
    top.dbCreatePath(std::array{Point(9, 0), Point(9, 7)}, metal, {8, PathStyle::HalfWidth});
    // Paths and labels take turns to show that they keep separate positions: the label at x = 0
    // does not disturb the path at x = 9. On the second round the path repeats just its point
    // list, and the label gives its new y and takes its string from the first.
    for (int i = 0; i < 2; ++i) {
        top.dbCreatePath(std::array{Point(9, 0), Point(12, 0)}, metal, {8, PathStyle::Explicit, 3, 5});
        top.dbCreateLabel({0, i}, "T", R90, 2, db_TextAlign::LeftTop, metal);
    }
    // A line has no record in the expected list, and the write still succeeds.
    top.dbCreateLine(std::array{Point(0, 0), Point(1, 1)}, metal);
    top.dbCreateInst(leaf, {100, 200}, R0);
    // The magnification 1.0005 comes out as a plain placement, which has no field for it. The next
    // instance, at 2, needs the record with a real magnification and angle.
    top.dbCreateInst(leaf, {100, 300}, MYR90, 1.0005);
    top.dbCreateInst(leaf, {100, 300}, MXR90, 2);
    // Four columns at a step of -10 from x = 100 reach down to 70. The expected record starts at
    // that end with a positive step: x = 70, repetition type 2, count 4 stored as 2, spacing 10.
    top.dbCreateArray(leaf, {100, 300}, R0, 1, {1, 4, 0, -10});
    // A grid of one by one is a single placement, and as it sits at the modal 70, 300, the cell
    // number is all it writes.
    top.dbCreateArray(leaf, {70, 300}, R0, 1, {1, 1, 5, 5});
    // A new cell resets the modal variables, so the same 5 by 5 rectangle is spelled out in full
    // again.
    view("leaf").dbCreateRect({0, 0, 5, 5}, metal);

    ASSERT_THAT(write(), Succeeds());
    const Bytes records[] = {
        {CELL_REF, 0},
        {RECTANGLE, info(0x63), 1, 0, 5, 5},
        {RECTANGLE, info(0x10), s(9)},
        {PATH, info(0xe0), 4, 0x0a, 1, 1, s(7)},
        {PATH, info(0xa0), 0x0f, s(3), s(5), 0, 1, s(3)},
        {TEXT, info(0x63), 0, 1, 0},
        {PATH, info(0x20), 0, 1, s(3)},
        {TEXT, info(0x28), s(1)},
        {PLACEMENT, info(0xf0), 1, s(100), s(200)},
        {PLACEMENT, info(0x57), s(300)},
        {SCALED_PLACEMENT, info(0x47), 0, 2, 0, 90},
        {PLACEMENT, info(0x68), s(70), 2, 2, 10},
        {PLACEMENT, info(0x40)},
        {CELL_REF, 1},
        {RECTANGLE, info(0x63), 1, 0, 5, 5},
    };
    std::string expected;
    for (const Bytes& record : records)
        expected += record.data;
    // The END record is 256 bytes long, so the cells are looked for directly in front of it.
    EXPECT_EQ(bytes.substr(bytes.size() - 256 - expected.size(), expected.size()), expected);
}

TEST_F(OasisOut, InStrictModeOffsetsLeadToTablesAndCells)
{
    view("top").dbCreateLabel({}, "T", R0, 1, db_TextAlign::Centre, layer(1));
    addVia("V");
    place("top", "missing");
    ASSERT_THAT(write({"--strict", "--cell-offsets", "--layer-names"}), Succeeds());

    // Finds the first match in the current `bytes`. A record that is absent yields npos, a number
    // that cannot match the offset in the file.
    const auto offsetOf = [&](const Bytes& records) { return Bytes(uint64_t(bytes.find(records.data))); };
    // A cell name followed by a property whose single value has type 8, an unsigned integer: the
    // offset of the cell's record. `missing` has no cell in the file and gets 0.
    const auto cellName = [](const char* name, int number, const Bytes& offset) {
        return Bytes{CELLNAME_AT, name, number, PROPERTY, info(0x17), 2, 8, offset};
    };
    const Bytes cellNames = {cellName("top", 0, offsetOf({CELL_REF, 0, TEXT})),
                             cellName("V", 1, offsetOf({CELL_REF, 1, RECTANGLE})), cellName("missing", 2, 0)};
    // END holds a strict flag and an offset for each of six tables, in a fixed order: cell names,
    // text strings, property names, property strings, layer names and extension names. Offset 0
    // stands for a table that is not there.
    const Bytes end = {2,
                       1,
                       offsetOf(cellNames),
                       1,
                       offsetOf({6, "T", 0}),
                       1,
                       offsetOf({8, "S_TOP_CELL", 0}),
                       1,
                       0,
                       1,
                       offsetOf({LAYERNAME, "L1D0", 3, 1, 3, 0}),
                       1,
                       0};
    EXPECT_EQ(bytes.substr(bytes.size() - 256, end.data.size()), end.data);

    // Without `--strict` the cell offsets are not written, so both files are equal to the byte.
    write({"--cell-offsets"});
    const std::string plain = bytes;
    write();
    EXPECT_EQ(bytes, plain);
}

TEST_F(OasisOut, WritesTheNamedCellsAndThoseBelowTheViewsThatAreWritten)
{
    place("top", "mid", "abstract");
    // The instance names the abstract view of `mid`, which is empty, while `leaf` is placed in the
    // layout view. `leaf` therefore arrives only if the layout view is written. The lists also mix
    // quoted and bare names.
    view("mid", "abstract");
    place("mid", "leaf");
    view("leaf");
    view("unused").dbCreateLabel({}, "elsewhere", R0, 1, db_TextAlign::Centre, layer(1));

    ASSERT_THAT(write({"--cells", "\"top\"", "--views", "\"layout\", abstract"}), Succeeds());
    EXPECT_THAT(namesOf(readBack().cells()), ElementsAre("top", "mid", "leaf"));
    // The label's string is in the file although its cell `unused` is not.
    EXPECT_THAT(bytes, HasSubstr("elsewhere"));

    EXPECT_THAT(write({"--cells", "top", "--no-children"}).err,
                HasSubstr("Referenced cell mid not found!\n"));
    EXPECT_THAT(namesOf(readBack().cells()), ElementsAre("top"));
    EXPECT_THAT(write({"--cells", "typo"}), ExitsWith(1));
}

TEST_F(OasisOut, OnlyACellThatIsAskedForIsSkippedAloud)
{
    view("top");
    view("circuit", "netlist");
    place("top", "child", "netlist");
    view("child", "netlist");
    // With no cells named, views outside the list are passed over in silence. Naming `top` makes
    // its child `child` worth a message, but not the unrelated `circuit`, and `--no-children`
    // never gets as far as the child.
    const struct {
        Strings options;
        const char* skipped;
    } cases[] = {
        {{}, ""},
        {{"--cells", "top"},
         "Skip writing cell child as no valid view found in viewlist \"layout autoLayout abstract\"\n"},
        {{"--cells", "top", "--no-children"}, ""},
    };
    for (const auto& c : cases) {
        const std::string messages = write(c.options).err;
        std::string skips;
        // Collects the text from each "Skip" to the end of its line, so other messages do not
        // matter. If the last line has no newline, npos + 1 wraps to 0 and the count grows large
        // enough to take the rest.
        for (size_t at = messages.find("Skip"); at != std::string::npos; at = messages.find("Skip", at + 1))
            skips += messages.substr(at, messages.find('\n', at) + 1 - at);
        EXPECT_EQ(skips, c.skipped) << messages;
    }
}

TEST_F(OasisOut, TwoCellsCannotShareAName)
{
    view("a");
    view("b");
    const Outcome outcome = write({"--cell-map", "work/a/layout=b"});
    EXPECT_THAT(outcome, ExitsWith(1));
    EXPECT_THAT(outcome.err, HasSubstr("Cell name b is taken"));
}

// `made` has a via definition but no cell, so a cell is made for the file and must be gone from
// the library afterwards. `there` already has a cell of that name, which is used with its own
// contents, down to `below`.
TEST_F(OasisOut, EachViaCellIsWrittenOnceAndTheLibraryStaysAsItWas)
{
    addVia("made");
    addVia("made");
    addVia("there");
    view("there").dbCreateLabel({}, "its own", R0, 1, db_TextAlign::Centre, layer(1));
    place("there", "below");
    view("below");

    for (const Strings& options :
         {Strings{}, Strings{"--cells", "top"}, Strings{"--cells", "top", "--strict"}}) {
        ASSERT_THAT(write(options), Succeeds());
        EXPECT_THAT(namesOf(lib().cells()), ElementsAre("top", "there", "below"));
        cdb::library& back = readBack();
        EXPECT_THAT(namesOf(back.cells()), UnorderedElementsAre("top", "there", "below", "made"));
        EXPECT_THAT(boxesOn(back, 1, "made"), ElementsAre(Rect(0, 0, 10, 4)));
    }
    // One path opens but fails when data is written, the other cannot be opened. The temporary via
    // cell has to go in both cases.
    for (const char* path : {"/dev/full", "/no/such/folder/out.oas"}) {
        EXPECT_THAT(runSteps({"write-oasis", path}), ExitsWith(1));
        EXPECT_THAT(namesOf(lib().cells()), ElementsAre("top", "there", "below"));
    }
}

TEST_F(OasisOut, AWireKeepsItsExtent)
{
    // OASIS knows flush, half-width and explicit ends, so the diagonal and round ones need another
    // form. With a start extension of -2 the wire covers x from 2 to 90.
    const cdb::Stroke cases[] = {
        {10, PathStyle::Flush, 3, 3},     {10, PathStyle::HalfWidth},      {10, PathStyle::HalfWidth, 5, 7},
        {10, PathStyle::Explicit, -2, 0}, {10, PathStyle::Diagonal, 2, 3}, {10, PathStyle::Round},
    };
    for (const cdb::Stroke& stroke : cases) {
        view("top").clear();
        const Rect box =
            view("top").dbCreatePath(std::array{Point(0, 0), Point(90, 0)}, layer(1), stroke)->bBox();
        view("top").dbCreateHSeg({0, 0}, {90, 0}, layer(2), stroke);
        for (const char* segments : {"--segments-as-paths", "--no-segments-as-paths"}) {
            ASSERT_THAT(write({segments}), Succeeds());
            cdb::library& back = readBack();
            for (const int16_t number : {int16_t(1), int16_t(2)}) {
                Rect extent;
                // A wire may come back as several shapes, so their boxes are joined before the
                // comparison.
                for (const Rect& part : boxesOn(back, number))
                    extent.unionWith(part);
                EXPECT_EQ(extent, box) << int(stroke.style) << segments;
            }
        }
    }
}

TEST_F(OasisOut, WhatCannotBeWrittenIsReportedAndTheRestIs)
{
    cdb::cellView& top = view("top");
    const std::array line{Point(0, 0), Point(9, 0)};
    // OASIS stores half the width as a whole number, so 7 here and 3 on the segment below cannot
    // be held.
    top.dbCreatePath(line, layer(1), {7});
    top.dbCreatePath(std::array{Point(1, 1), Point(1, 1)}, layer(1), {2});
    top.dbCreatePath(std::array{Point(1, 1)}, layer(1), {2});
    top.dbCreateVSeg({0, 0}, {0, 9}, layer(1), {3});
    top.dbCreatePolygon(line, layer(1));
    top.dbCreateRect({0, 0, 1, 1}, tech().createLayer("M9", "pin"));
    top.dbCreateRect({0, 0, 1, 1}, cdb::Layer::Rows);
    // Two complaints from one instance: the negative magnification, and the space in the cell
    // name, which OASIS names may not contain.
    top.dbCreateInst(view("a b").masterName(), {}, R0, -1);
    top.dbCreateCircle({0, 0}, 1000, layer(1), 4);

    const Outcome outcome = write({"--layer-names"});
    EXPECT_THAT(outcome, ExitsWith(1));
    for (const char* message :
         {"Path with odd width on layer L1D0 drawing dropped\n",
          "Zero length path on layer L1D0 drawing dropped\n",
          "Path with 1 points on layer L1D0 drawing dropped\n",
          "VSeg with odd width on layer L1D0 drawing dropped\n", "Polygon with 2 vertices skipped",
          "No OASIS mapping for layer M9 pin\n", "No OASIS mapping for layer M9 drawing\n",
          "magnification out of range", "'a b' has characters"})
        EXPECT_THAT(outcome.err, HasSubstr(message));
    // The shape on the `Rows` layer is left out without a message.
    EXPECT_THAT(outcome.err, Not(HasSubstr("row")));
    EXPECT_EQ(tech().numLayers(), 2);
    // The circle is all that remains on layer 1, which shows that the file is complete and
    // readable despite exit code 1.
    EXPECT_THAT(boxesOn(readBack(), 1), ElementsAre(Rect(-1000, -999, 1000, 1000)));
}

TEST_F(OasisOut, WritesTheChosenLayersOnEachOfTheirPairs)
{
    view("top").dbCreateRect({0, 0, 1, 1}, layer(1));
    view("top").dbCreateRect({0, 0, 2, 2}, layer(2));
    tech().addLayerGDSPair(layer(2), {-2, 0});
    tech().editLayer(layer(1)).visible = false;
    place("top", "leaf");
    view("leaf");
    // Layer 2 has two pairs, so its one rectangle counts twice: 1 + 2 = 3 shapes. Layer 1 is
    // hidden, which leaves 2 for `visible`, yet naming 1/0 still selects it. Choosing layers does
    // not remove instances.
    const std::tuple<Strings, size_t, size_t> cases[] = {{{}, 3, 1},
                                                         {{"--layer", "visible"}, 2, 1},
                                                         {{"--layer", "1/0"}, 1, 1},
                                                         {{"--layer", "1/0", "--no-children"}, 1, 0}};
    for (const auto& [options, shapes, insts] : cases) {
        ASSERT_THAT(write(options), Succeeds());
        cdb::library& back = readBack();
        EXPECT_EQ(back.dbFindCellViewByName("top", "layout")->getNumShapes(), shapes);
        EXPECT_EQ(back.dbFindCellViewByName("top", "layout")->getNumInsts(), insts);
        EXPECT_EQ(boxesOn(back, -2).size(), shapes > 1 ? 1U : 0U);
    }
}

TEST_F(OasisOut, KeepsTheSizeOfAUnitThatIsNoWholeFractionOfAMicron)
{
    // The unit is the ratio 5/2, that is 2.5 steps per micron, so one step is 0.4 micron.
    ASSERT_THAT(runSteps({"read-oasis", writeFile("in.oas", file({}, {4, 5, 2}))}), Succeeds());
    view("top");
    ASSERT_THAT(write(), Succeeds());
    EXPECT_DOUBLE_EQ(readBack().metresPerDbu, 0.4e-6);
}

TEST_F(OasisOut, ALargeCellSpansSeveralCBlocks)
{
    // Width and height are both 2 * i, so no two rectangles share a size and the records cannot
    // shrink to a repetition.
    for (int i = 0; i < 200000; ++i)
        view("top").dbCreateRect({i, -i, 3 * i, i}, layer(1));
    ASSERT_THAT(write({"--cblock"}), Succeeds());
    // A plain `==` keeps a failure from printing both long lists; the order of the boxes counts
    // too.
    EXPECT_TRUE(boxesOn(readBack(), 1) == boxesOn(lib(), 1));
}

} // namespace
} // namespace test::oasis
