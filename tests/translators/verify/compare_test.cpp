/*
 * Checks how io_Compare finds the areas where two cell views differ, in its flat and its tiled
 * mode. Tests draw into the views a and b of the cell top, call compare, and check the returned
 * count, the marker polygons left in one of the views and the logged text. Tests of the Compare
 * suite run once per mode, while CompareViews tests cover what belongs to one mode or goes through
 * command steps. The later tests go through GDS files and the exit code of the compare step.
 */
#include "tests/support/support.h"
#include "translators/verify/io_Compare.h"

#include <sstream>

namespace {

using cdb::Rect;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr short markerLayer = cdb::Layer::Markers;

// Both views belong to one library, so they share its layers. Tests that need other layer numbers
// or another resolution open a second library.
class CompareViews : public test::DbTest {
protected:
    cdb::cellView& a = view("top", "a");
    cdb::cellView& b = view("top", "b");
    const int m1 = tech().createLayer("m1", "drawing");
    const int m2 = tech().createLayer("m2", "drawing");

    // Returns the number of differences, or -1 if the comparison could not be made. An outCell of
    // 0 writes no markers, 1 puts them into the first view and 2 into the second. Layer -1
    // compares all layers. The tile size matters in tiled mode only and must be above 0.
    static int compare(const cdb::cellView& first, const cdb::cellView& second, bool tiled, int outCell,
                       short layer = -1, short outLayer = markerLayer, double tileSize = 0.007)
    {
        io_Compare compare;
        return tiled ? compare.compareCells2(first.libName(), first.cellName(), first.viewName(),
                                             second.libName(), second.cellName(), second.viewName(), layer,
                                             true, false, 4, false, tileSize, tileSize, outLayer, outCell)
                     : compare.compareCells(first.libName(), first.cellName(), first.viewName(),
                                            second.libName(), second.cellName(), second.viewName(), layer,
                                            true, false, outLayer, outCell);
    }

    // Also checks the reason on the markers, so a call can fail a test even when the boxes are
    // right.
    static std::vector<Rect> markersOf(const cdb::cellView& view)
    {
        std::vector<Rect> boxes;
        for (const cdb::shape* marker : view.shapes(markerLayer)) {
            EXPECT_STREQ(marker->dbGetStringProp("drcWhy"), "Unmatched shape");
            boxes.push_back(marker->bBox());
        }
        return boxes;
    }
};

/// Both modes; the parameter is true for the tiled one.
class Compare : public CompareViews, public testing::WithParamInterface<bool> {
protected:
    int run(int outCell = 1, short layer = -1, short outLayer = markerLayer)
    {
        return compare(a, b, GetParam(), outCell, layer, outLayer);
    }
};
// The flag becomes part of the test name, so a failure shows its mode as Flat or Tiled.
INSTANTIATE_TEST_SUITE_P(, Compare, testing::Bool(), [](auto mode) { return mode.param ? "Tiled" : "Flat"; });

TEST_P(Compare, TheSameAreaMatchesHoweverItIsDrawn)
{
    // The last segment of this path crosses the first, so its outline overlaps itself. Reversing
    // the outline for b also changes the direction of its points; neither may count as a
    // difference.
    const auto* path = a.dbCreatePath({{{0, 0}, {500, 170}, {300, 900}, {200, -100}}}, m1, {.width = 41});
    std::vector<cdb::Point> outline = path->createPolygon();
    std::ranges::reverse(outline);
    b.dbCreatePolygon(outline, m1);
    a.dbCreateRect({0, 0, 60, 10}, m2);
    view("leaf").dbCreatePolygon({{{0, 0}, {20, 0}, {20, 10}}}, m2);
    // The triangle fills the lower right half of a 20 by 10 box and its R180 copy, placed at 20,
    // 10, the upper left half. Three columns of both cover the 60 by 10 box that a holds, with
    // slanted edges that must cancel exactly.
    b.dbCreateArray(view("leaf").masterName(), {0, 0}, R0, 1, {.columns = 3, .columnPitch = 20});
    b.dbCreateArray(view("leaf").masterName(), {20, 10}, R180, 1, {.columns = 3, .columnPitch = 20});
    // A ring as one keyhole outline, and as four bars of which one is placed mirrored.
    const int m3 = tech().createLayer("m3", "drawing");
    // The seam from 0, 10 to 10, 10 is run along in both directions and so encloses no area. It
    // must not show up as a difference.
    a.dbCreatePolygon({{{0, 10},
                        {0, 0},
                        {30, 0},
                        {30, 30},
                        {0, 30},
                        {0, 10},
                        {10, 10},
                        {10, 20},
                        {20, 20},
                        {20, 10},
                        {10, 10}}},
                      m3);
    view("bar").dbCreateRect({0, -10, 30, 0}, m3);
    // MX turns the bar at y -10..0 into the bottom bar of the ring at 0..10.
    b.dbCreateInst(view("bar").masterName(), {0, 0}, MX);
    for (const Rect& bar : {Rect(0, 20, 30, 30), Rect(0, 10, 10, 20), Rect(20, 10, 30, 20)})
        b.dbCreateRect(bar, m3);

    EXPECT_EQ(run(), 0);
    EXPECT_THAT(markersOf(a), ElementsAre());
    EXPECT_THAT(messages, HasSubstr(GetParam() ? "CellViews 'work top a' and 'work top b' are identical.\n"
                                               : "'work top a' matches 'work top b'\n"));
}

TEST_P(Compare, FindsLayersThatOnlyOneSideHasWhereverTheyAre)
{
    cdb::via via("v");
    via.addViaLayer(m2, {0, 0, 5, 5});
    lib().addVia(via);
    view("leaf").dbCreateRect({0, 0, 10, 10}, m1);
    view("other").dbCreateViaInst("v", {50, 50}, R0);
    a.dbCreateInst(view("leaf").masterName(), {0, 0}, R0);
    b.dbCreateInst(view("other").masterName(), {0, 0}, R0);
    // This number was not created as a layer in the technology, yet its shapes must be compared
    // too.
    constexpr int unnamedLayer = 77;
    b.dbCreateRect({80, 80, 90, 90}, unnamedLayer);

    // Markers go into b even for the box that only a has, because outCell chooses one view for
    // both directions.
    EXPECT_EQ(run(2), 3);
    EXPECT_THAT(markersOf(b), ElementsAre(Rect(0, 0, 10, 10), Rect(50, 50, 55, 55), Rect(80, 80, 90, 90)));
    EXPECT_THAT(errors, Contains(GetParam() ? "1 differences found on layer m2 drawing.\n"
                                            : "Found 1 differences on layer m2 drawing\n"));
    // With one layer selected only the via box is left to count, and outCell 0 adds no more
    // markers to b.
    EXPECT_EQ(run(0, short(m2)), 1);
}

TEST_P(Compare, ARingIsOneMarkerButItsHoleCountsWhenNothingIsMarked)
{
    a.dbCreateRect({0, 0, 30, 30}, m1);
    b.dbCreateRect({10, 10, 20, 20}, m1);
    // Without markers the outer boundary and the hole of the ring count separately, which gives 2.
    // With markers the count is the number of polygons written, here 1.
    EXPECT_EQ(run(0), 2);
    EXPECT_THAT(markersOf(a), ElementsAre());
    EXPECT_EQ(run(1), 1);
    ASSERT_THAT(markersOf(a), ElementsAre(Rect(0, 0, 30, 30)));
    // The bounding box alone could not show the hole. The ring covers 900 - 100 = 800, and
    // doubleArea gives twice that.
    EXPECT_TRUE(cdb::doubleArea(static_cast<cdb::polygon*>(*a.shapes(markerLayer).begin())->points()) ==
                1600);
    // Markers on a layer that is yet to be compared are no differences.
    EXPECT_EQ(run(1, -1, short(m2)), 1);
}

TEST_P(Compare, MissingMastersMustBePlacedAlike)
{
    // The master does not exist, so its contents cannot be compared. What remains is where it is
    // placed, and equal placements count as a match with a warning.
    for (cdb::cellView* side : {&a, &b})
        side->dbCreateInst({"work", "ram", "layout"}, {5, 5}, R0);
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(warnings, Contains(HasSubstr("Cell ram is missing")));
    // It has the same origin as the first placement and differs only in orientation, which must be
    // enough to count.
    b.dbCreateInst({"work", "ram", "layout"}, {5, 5}, MX);
    EXPECT_EQ(run(), 1);
}

TEST_P(Compare, WarnsOfShapesWithoutArea)
{
    a.dbCreatePolygon({{{1, 2}, {5, 5}}}, m1);
    // Repeated points are dropped before counting, so these three are reported as 1 vertex.
    a.dbCreatePolygon({{{3, 4}, {3, 4}, {3, 4}}}, m1);
    a.dbCreateCircle({7, 8}, 0, m1);
    // The shapes are in a only, but they cover nothing and are no difference.
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(warnings, testing::IsSupersetOf({"Skipping polygon with 2 vertices at (1 2)\n",
                                                 "Skipping polygon with 1 vertex at (3 4)\n",
                                                 "Skipping ellipse with zero radius at (7 8)\n"}));
}

TEST_P(Compare, FailsRatherThanMatchesWhatItCannotCompare)
{
    // Both would end at the same place if coordinates stopped at the end of their range.
    view("leaf").dbCreateRect({0, 0, 10, 10}, m1);
    // The box would reach 10 * 1e9 here and 10 * 2e9 in b, both beyond the largest int of about
    // 2.1e9.
    a.dbCreateInst(view("leaf").masterName(), {0, 0}, R0, 1e9);
    b.dbCreateInst(view("leaf").masterName(), {0, 0}, R0, 2e9);
    EXPECT_EQ(run(), -1);
    // Now the leaf contains a, which already contains the leaf. The cycle has to be noticed before
    // the coordinates are, since the second run reports nothing else.
    view("leaf").dbCreateInst(a.masterName(), {0, 0}, R0);
    EXPECT_EQ(run(), -1);
    EXPECT_THAT(errors, ElementsAre(HasSubstr("range of coordinates"), HasSubstr("Cyclic hierarchy")));
}

TEST_F(CompareViews, ReportsMissingViewsAndBadOptions)
{
    EXPECT_EQ(io_Compare().compareCells("none", "top", "a", "work", "top", "b", -1, true, false, 0, 0), -1);
    EXPECT_EQ(io_Compare().compareCells("work", "top", "a", "work", "top", "c", -1, true, false, 0, 0), -1);
    EXPECT_EQ(compare(a, b, true, 0, -1, markerLayer, 0), -1);
    // Only b changes, so the two views no longer agree on their units.
    b.userUnits = 1;
    EXPECT_EQ(compare(a, b, true, 0), -1);
    EXPECT_THAT(errors, ElementsAre("Unknown library none\n", "Failed to open cellview work top c\n",
                                    HasSubstr("above 0"),
                                    "User units for cellView top a and cellView top b are different!\n"));
}

TEST_F(CompareViews, TheFlatCompareNamesALayerThatOnlyOneSideHas)
{
    cdb::library& other = *db::createLib("other");
    other.tech()->createLayer("m1", "drawing");
    cdb::cellView& second = *other.dbOpenCellView("top", "layout", 'w');
    // The number of m1 from the first library is used in both views. That works because m1 is the
    // first layer created in either technology.
    for (cdb::cellView* view : {&a, &second})
        view->dbCreateRect({0, 0, 10, 10}, m1);
    a.dbCreateRect({0, 0, 5, 5}, m2);
    EXPECT_EQ(compare(a, second, false, 0), 1);
    // The layer has no counterpart in the second library, so its name must come from the first.
    EXPECT_THAT(warnings,
                Contains("1 shapes on layer m2 in 1st cell top, 0 shapes on layer m2 in 2nd cell top\n"));
}

TEST_F(CompareViews, TiledModeMatchesLayersByNameAndScales)
{
    cdb::library& fine = *db::createLib("fine");
    fine.setDbuPerUU(2000);
    cdb::cellView& other = *fine.dbOpenCellView("top", "layout", 'a');
    // Creating extra before m1 gives the layers of this technology a different order, so a match
    // by number would pair the wrong ones.
    other.dbCreateRect({4000, 0, 6000, 200}, fine.tech()->createLayer("extra", "drawing"));
    // At 2000 units per user unit this is the same square as the 1000 by 1000 one in a.
    other.dbCreateRect({0, 0, 2000, 2000}, fine.tech()->createLayer("m1", "drawing"));
    a.dbCreateRect({0, 0, 1000, 1000}, m1);
    // The second technology has no m2.
    a.dbCreateRect({3000, 0, 3010, 10}, m2);

    // The tiny tile size must still lead to a finished comparison. The markers are in the units of
    // the second view: the box at 3000..3010 in a appears at 6000..6020.
    EXPECT_EQ(compare(a, other, true, 2, -1, markerLayer, 1e-30), 2);
    EXPECT_THAT(markersOf(other),
                testing::UnorderedElementsAre(Rect(4000, 0, 6000, 200), Rect(6000, 0, 6020, 20)));
    EXPECT_THAT(warnings, Contains("dbuPerUU for cellView1 is 1000, cellView2 is 2000\n"));
    EXPECT_EQ(test::runSteps({"compare", "work/top/a", "fine/top/layout"}).out, "differences=2\n");
    // The flat mode does not take this pair, and the error names the option to blame.
    EXPECT_THAT(test::runSteps({"compare", "work/top/a", "fine/top/layout", "--flat"}).err,
                HasSubstr("--flat"));
}

TEST_F(CompareViews, TwoFilesCompareFlatWhateverOrderTheirLayersComeIn)
{
    struct Shape {
        cdb::GdsPair pair;
        Rect box;
    };
    // Each file is written alone, so that its layers are numbered in the order in which it brings them.
    const auto writeLayout = [&](const std::string& name, std::initializer_list<Shape> shapes) {
        // Closing the libraries drops the layers of the file before. From here on the views are
        // looked up anew instead of going through a and b.
        db::closeLibs();
        for (const Shape& shape : shapes)
            view("TOP", "layout").dbCreateRect(shape.box, tech().getLayerNum(shape.pair, true));
        EXPECT_THAT(test::runSteps({"write-gds", tempPath(name)}), test::Succeeds());
        return tempPath(name);
    };
    // Layer 2 is 50 high here and 60 in the other file, which leaves the strip 0, 50 to 50, 60.
    // The box on layer 4 is the second difference.
    const std::string x = writeLayout(
        "x.gds", {{{1, 0}, {0, 0, 100, 100}}, {{2, 0}, {0, 0, 50, 50}}, {{3, 0}, {0, 0, 10, 10}}});
    // The same, with one box grown and a layer of its own, in the other order.
    const std::string y = writeLayout("y.gds", {{{4, 0}, {200, 0, 205, 5}},
                                                {{3, 0}, {0, 0, 10, 10}},
                                                {{2, 0}, {0, 0, 50, 60}},
                                                {{1, 0}, {0, 0, 100, 100}}});

    for (const test::Strings& mode : {test::Strings{"--flat"}, {"--threads", "2"}}) {
        // The steps create both libraries again for each mode, so nothing of the previous round,
        // markers included, may remain.
        db::closeLibs();
        test::Strings steps = {"library",     "A",        "read-gds", x,         "library",
                               "B",           "read-gds", y,          "compare", "A/TOP/layout",
                               "B/TOP/layout"};
        steps.insert(steps.end(), mode.begin(), mode.end());
        const test::Outcome outcome = test::runSteps(steps);
        EXPECT_EQ(outcome.out, "differences=2\n") << mode[0] << outcome;
        EXPECT_THAT(markersOf(*db::getLibByName("A")->dbFindCellViewByName("TOP", "layout")),
                    testing::UnorderedElementsAre(Rect(0, 50, 50, 60), Rect(200, 0, 205, 5)))
            << mode[0];
    }
}

TEST_F(CompareViews, FindsExactlyThePlantedDifferences)
{
    const std::string folder = tempPath("");
    ASSERT_THAT(test::runProgram(
                    {"python3", test::sourcePath("bench/workloads.py"), folder, "xor", "--scale", "0.05"}),
                test::Succeeds());
    std::istringstream list(test::readFile(folder + "/xor_expected.txt"));
    // Skips the heading line, which would otherwise stop the numbers from being read.
    list.ignore(1000, '\n');
    std::vector<Rect> expected;
    Rect box;
    // A row is a layer and four coordinates. The loop ends at the first row that cannot be read
    // whole, and the layer is not kept because markers carry no source layer.
    for (int layer = 0; list >> layer >> box.left >> box.bottom >> box.right >> box.top;)
        expected.push_back(box);

    // The same markers are expected whatever the mode, the number of threads or the tile width.
    const test::Strings modes[] = {{"--flat"}, {"--threads", "1"}, {"--threads", "8", "--tile-width", "0.3"}};
    for (const test::Strings& mode : modes) {
        test::Strings steps = {"read-gds", folder + "/xor_a.gds", "--view",    "a",
                               "read-gds", folder + "/xor_b.gds", "--view",    "b",
                               "compare",  "work/TOP/a",          "work/TOP/b"};
        steps.insert(steps.end(), mode.begin(), mode.end());
        EXPECT_EQ(test::runSteps(steps).out, "differences=100\n");
        EXPECT_THAT(markersOf(view("TOP", "a")), testing::UnorderedElementsAreArray(expected));
        // The next round reads into views of the same names, so shapes and markers left there
        // would mix with the new ones.
        for (const char* side : {"a", "b"})
            lib().dbDeleteCellView("TOP", side);
    }
}

TEST_F(CompareViews, TheStepFailsOnlyWhenTheAreasDiffer)
{
    a.dbCreateRect({0, 0, 20, 10}, m1);
    b.dbCreateRect({0, 0, 10, 10}, m1);
    EXPECT_THAT(test::runSteps({"compare", "work/top/a", "work/top/b"}), test::ExitsWith(1));
    // The two boxes now cover what the single box in a covers. Exit code 1 stands for differences,
    // and 2 for a path that lacks its view.
    b.dbCreateRect({10, 0, 20, 10}, m1);
    EXPECT_THAT(test::runSteps({"compare", "work/top/a", "work/top/b"}), test::Succeeds());
    EXPECT_THAT(test::runSteps({"compare", "work/top", "work/top/b"}), test::ExitsWith(2));
}

} // namespace
