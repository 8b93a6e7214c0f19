/*
 * Cells drawn through the database are written with write-dxf and the drawing is judged from
 * outside. ezdxf audits and lists it, KLayout compares its areas with a stream file of the same
 * cell, and the program's own reader takes it back into a second library. Tests about areas share
 * one helper for this round trip, while the others compare described lines, where parameters,
 * names and options show.
 */
#include "tests/translators/dxf/describe.h"

namespace {

using namespace cdb;
using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using Points = std::vector<Point>;

struct DxfOut : DbTest {
    const std::string dxf = tempPath("out.dxf");
    // Made before any shape is drawn. Its pair 1/0 appears in the drawing as the name L1D0, which
    // is what lets the drawing and the stream agree on the layer.
    const int layer = tech().getLayerNum({1, 0}, true);

    /// Holds the drawing of TOP against its stream, as KLayout reads it and as we do.
    void expectSameAreas() const
    {
        const std::string gds = tempPath("out.gds");
        const std::string again = tempPath("again.gds");
        // One run writes both files from the same library, so a difference between them comes from
        // the writers and not from the data.
        ASSERT_THAT(runSteps({"write-dxf", dxf, "--cell", "TOP", "write-gds", gds}), Succeeds());
        EXPECT_THAT(describeWithEzdxf(dxf, "--audit"), testing::Not(testing::Contains(HasSubstr("audit:"))));
        // KLayout takes a layer called L1D0 for the pair 1/0.
        EXPECT_TRUE(sameLayout(gds, dxf, {"top=TOP", "texts=none"}));

        // The drawing is read into a library of its own, since the cells it brings are already in
        // the first one.
        library& second = *db::createLib("second");
        // The second library gets the same stream pairs beforehand, so that layer names read from
        // the drawing lead back to them. With other pairs the last comparison would fail although
        // the areas are right.
        for (int number = 0; number < tech().numLayers(); ++number)
            second.tech()->getLayerNum(tech().getLayerGDSPair(number).front(), true);
        ASSERT_THAT(runSteps({"library", "second", "read-dxf", dxf, "--cell", "TOP", "write-gds", again}),
                    Succeeds());
        EXPECT_TRUE(sameLayout(gds, again, {"top=TOP", "texts=none"}));
    }
};

TEST_F(DxfOut, AreasSurviveEveryPlacement)
{
    cellView& leaf = view("leaf");
    leaf.dbCreateRect({0, 0, 300, 101}, layer);
    leaf.dbCreatePolygon(Points{{0, 200}, {150, 200}, {0, 333}}, layer);
    leaf.dbCreateHSeg({0, 400}, {200, 400}, layer, {20, PathStyle::HalfWidth});
    leaf.dbCreateVSeg({400, 0}, {400, 200}, layer, {20});
    leaf.dbCreatePath(Points{{500, 0}, {700, 0}, {700, 200}}, layer, {40, PathStyle::Explicit, 5, 30});
    lib().addMPPLayer("ring",
                      {.width = 10, .length = 10, .space = 10, .layer = tech().getLayerNum({2, 0}, true)});
    leaf.dbCreateMPP("ring", Points{{0, 600}, {100, 600}});
    // All eight orientations are used, with scales from 1 to 3. The leaf is less than 1000 units
    // wide and high, so even at three times its size the placements 20,000 apart do not touch.
    for (int orient = R0; orient <= MYR90; ++orient) {
        view("TOP").dbCreateInst(leaf.masterName(), {20'000 * orient, 0}, orient_t(orient), 1 + orient % 3);
        view("TOP").dbCreateArray(leaf.masterName(), {20'000 * orient, 20'000}, orient_t(orient), 1,
                                  {2, 3, -2000, 3000});
    }
    expectSameAreas();

    const auto inserts = [](const Strings& lines) {
        Strings found;
        std::ranges::copy_if(lines, std::back_inserter(found),
                             [](const std::string& line) { return line.starts_with("TOP insert"); });
        return found;
    };
    // Equal areas would not show whether an array had been broken up into single inserts, so the
    // inserts are compared line by line as well.
    EXPECT_EQ(inserts(describeWithEzdxf(dxf)), inserts(describe(lib())));
}

TEST_F(DxfOut, AHierarchicalSampleKeepsItsAreas)
{
    REQUIRE_SAMPLES();
    ASSERT_THAT(runSteps({"read-gds", sample("gds/scanchain.gds")}), Succeeds());
    // The helper writes and compares the cell TOP, so the sample is placed in a cell of that name.
    view("TOP").dbCreateInst(view("scanchain").masterName(), {}, R0);
    expectSameAreas();
}

TEST_F(DxfOut, CurvesLinesAndLabelsKeepTheirParameters)
{
    cellView& top = view("TOP");
    top.dbCreateCircle({1, 2}, 3, layer);
    top.dbCreateEllipse({10'000, 10'000}, 5000, 1999, layer);
    // DXF gives an ellipse by its longer axis and a ratio. This one is higher than wide, 7 against
    // 3, so the longer axis has to stand upright.
    top.dbCreateEllipse({-7, 0}, 3, 7, layer);
    // The arc starts at 350 degrees and sweeps 20, so it passes through zero and ends at 10.
    top.dbCreateArc({0, 0}, 500, 500, 350, 20, layer);
    top.dbCreateLine(Points{{9, 0}, {0, 9}}, layer);
    top.dbCreatePath(Points{{0, 0}, {9, 0}, {9, 9}}, layer, {});
    for (int align = 0; align < 9; ++align)
        top.dbCreateLabel({align, 0}, "two\nlines", makeOrient(align, false), 0.25, db_TextAlign(align),
                          Layer::Text);
    // Taken before the run, as the measure for both the written drawing and the library it is read
    // into.
    const Strings expected = describe(lib());

    ASSERT_THAT(runSteps({"write-dxf", dxf, "library", "second", "read-dxf", dxf, "--cell", "TOP"}),
                Succeeds());

    EXPECT_EQ(describeWithEzdxf(dxf, "--audit"), expected);
    EXPECT_EQ(describe(*db::getLibByName("second")), expected);
    // A value in DXF takes up one line, so a line break inside a label would upset the groups
    // after it. It is written as a blank.
    EXPECT_THAT(readFile(dxf), HasSubstr("\ntwo lines\n"));
}

TEST_F(DxfOut, OptionsChooseWhatIsWritten)
{
    cellView& top = view("TOP");
    const int hidden = tech().createLayer("L1D0", "pin");
    tech().editLayer(hidden).visible = false;
    top.dbCreateRect({0, 0, 2, 2}, hidden);
    top.dbCreateRect({0, 0, 10, 10}, layer)->setNet(top.dbCreateNet("n"));
    top.dbCreateArc({0, 0}, 5, 5, 90, -30, layer);
    top.dbCreateLabel({}, "a", R0, 1, db_TextAlign::Centre, layer);

    ASSERT_THAT(runSteps({"write-dxf", dxf, "--no-labels", "--no-all-layers", "--net-names"}), Succeeds());
    // The 2 by 2 rectangle is missing because its layer is hidden, and so is the label "a". The
    // label that remains is the name of the net, in the middle of its 10 by 10 rectangle. DXF arcs
    // run counterclockwise, so a start of 90 with a sweep of -30 becomes a start of 60 with a
    // sweep of 30.
    EXPECT_THAT(describeWithEzdxf(dxf, "--audit"),
                ElementsAre("TOP arc 0 0 5 60.000 30.000 L1D0", "TOP label 5 5 0 1.000 4",
                            "TOP polygon 0 0 10 10 L1D0"));
}

TEST_F(DxfOut, EveryMasterGetsABlockOfItsOwn)
{
    view("a").dbCreateRect({0, 0, 1, 1}, layer);
    view("A", "abstract").dbCreateRect({0, 0, 2, 2}, layer);
    for (const MasterName& master :
         {view("a").masterName(), view("A", "abstract").masterName(), {"work", "lost", "layout"}})
        view("TOP").dbCreateInst(master, {}, R0);

    // The unbound master is an error, yet the drawing is written and the insert is kept.
    EXPECT_THAT(runSteps({"write-dxf", dxf}).err,
                HasSubstr("error: Master cellView for inst I2 is unbound!"));
    // Block names in DXF do not differ by case, so "A" would collide with "a" and becomes A$1, in
    // the block and in its insert.
    EXPECT_THAT(describeWithEzdxf(dxf, "--audit"),
                ElementsAre("A$1 polygon 0 0 2 2 L1D0", "TOP insert A$1 0 0 0 1.000",
                            "TOP insert a 0 0 0 1.000", "TOP insert lost 0 0 0 1.000",
                            "a polygon 0 0 1 1 L1D0"));
}

TEST_F(DxfOut, FailuresAreErrors)
{
    view("TOP");
    // /dev/full can be opened but refuses what is written to it, so the fault shows up only after
    // the opening has succeeded.
    EXPECT_THAT(runSteps({"write-dxf", "/dev/full"}), ExitsWith(1));
    EXPECT_THAT(runSteps({"write-dxf", tempPath("missing/out.dxf")}).err, HasSubstr("for write"));
    EXPECT_EQ(runSteps({"write-dxf", dxf, "--cell", "x"}).err, "error: Failed to open cell x view layout\n");
}

} // namespace
