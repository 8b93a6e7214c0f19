/*
 * Exercises a cell view: its shapes, placements, names, properties, boxes and overlap queries.
 * Most tests change a view and compare its answers with a plain scan, a union of the boxes of its
 * objects or numbers worked out by hand. Two kinds of state need care: the view's box, which grows
 * as objects are added but shrinks at update(), and the index behind overlap queries, which must
 * follow changes made after it was built. The last test measures memory per object with that index
 * in place.
 */
#include "tests/support/support.h"

#include <functional>
#include <random>

#include <malloc.h>

namespace {

using namespace cdb;
using namespace test;
using testing::ElementsAre;
using testing::ElementsAreArray;

using CellView = DbTest;

TEST_F(CellView, BoxGrowsAtOnceAndShrinksAtUpdate)
{
    cellView& top = view("top");
    EXPECT_TRUE(top.bBox().isNull());
    EXPECT_EQ(top.getLpp(1), nullptr);

    // A label counts as a single point, so it gives a box without area instead of a null one.
    top.dbCreateLabel({5, 5}, "a", R0, 1, db_TextAlign::Centre, Layer::Text);
    EXPECT_EQ(top.bBox(), Rect(5, 5, 5, 5));
    shape* circle = top.dbCreateCircle({0, 0}, 50, 1);
    // Without a shape on the boundary layer the boundary is the box of the whole view; once there
    // is one, that shape alone decides, although the circle is larger.
    EXPECT_EQ(top.getBoundary(), Rect(-50, -50, 50, 50));
    top.dbCreateRect({0, 0, 10, 10}, Layer::Boundaries);
    EXPECT_EQ(top.getBoundary(), Rect(0, 0, 10, 10));

    // Deleting marks the view as modified and leaves the box too large. The update() below shrinks
    // it to the rectangle, which also covers the label at 5, 5.
    top.dbDeleteObj(circle);
    EXPECT_TRUE(top.isModified());
    top.update();
    EXPECT_EQ(top.bBox(), Rect(0, 0, 10, 10));
    EXPECT_EQ(top.getNumShapes(), 2U);
    EXPECT_FALSE(top.isModified());
    // update() clears the modified mark but not the edited one, which records that the view was
    // changed at all.
    EXPECT_TRUE(top.isEdited());

    // Shapes are refused on the two layers that hold placements and on numbers outside the range,
    // -1 and Count; the call gives null instead of a shape.
    for (const int layer : {-1, Layer::Instances, Layer::ViaInstances, Layer::Count})
        EXPECT_EQ(top.dbCreateRect({0, 0, 1, 1}, layer), nullptr);
}

TEST_F(CellView, WalksKeepCreationOrderNestAndSurviveChange)
{
    cellView& top = view("top");
    for (const int x : {3, 1, 2})
        top.dbCreateRect({x, 0, 9, 9}, 0);
    // Queries once before the walk, so that the changes below happen to a layer whose index is in
    // use.
    top.dbGetOverlaps({0, 0, 9, 9}, 0);

    std::vector<int> seen;
    // Traced: at 3 the inner walk sees 3 1 2, at 1 it sees 1 2, and then 7 is added. At 2 it sees
    // 2 7, and at 7 just 7. An inner walk must leave the outer one in place, and deleting the
    // current shape must not stop the walk.
    for (shape* outer : top.shapes(0)) {
        for (const shape* inner : top.shapes(0))
            seen.push_back(inner->bBox().left);
        if (outer->bBox().left == 1)
            top.dbCreateRect({7, 0, 9, 9}, 0);
        top.dbDeleteObj(outer);
    }
    EXPECT_THAT(seen, ElementsAre(3, 1, 2, 1, 2, 2, 7, 7));
}

TEST_F(CellView, ObjectsOfEverySizeKeepTheirPointsAndNetsAndAWalkMeetsThemAllAsTheLayerGrows)
{
    // Objects of many sizes, with and without room for a net, across the chunks of a layer that double and
    // those of full size, and a polygon larger than a full chunk.
    cellView& top = view("top");
    std::mt19937 random(11);
    std::vector<shape*> made;
    std::vector<std::vector<Point>> outlines;
    net* signal = nullptr;
    const auto make = [&](size_t step) {
        // The net appears at step 300, so the layer holds objects made before there was a net as
        // well as objects with and without one.
        if (step == 300)
            signal = top.dbCreateNet("a");
        std::vector<Point> points;
        // Step 777 gets 20,000 points; 777 % 5 is 2, so it takes the path case.
        const size_t count = step == 777 ? 20'000 : 3 + random() % 40;
        for (size_t i = 0; i < count; ++i)
            points.emplace_back(int(step), int(i));
        shape* object = nullptr;
        switch (step % 5) {
        case 0: {
            // A four-cornered box, whose points must read back like those of any other outline;
            // they replace the random ones as the expected outline.
            const auto corners = Rect(int(step), 0, int(step) + 5, 5).corners();
            object = top.dbCreatePolygon(corners, 0);
            points.assign(corners.begin(), corners.end());
        } break;
        case 1:
            object = top.dbCreatePolygon(points, 0);
            break;
        case 2:
            object = top.dbCreatePath(points, 0, Stroke{.width = 2});
            break;
        case 3:
            // The text length varies from 3 to 28 characters so that labels differ in size too.
            // Labels and rectangles have no outline to compare, hence the cleared points.
            object = top.dbCreateLabel({int(step), 0}, std::string(step % 30, 'x'), R0, 1,
                                       db_TextAlign::Centre, 0);
            points.clear();
            break;
        default:
            object = top.dbCreateRect({int(step), 0, int(step) + 1, 1}, 0);
            points.clear();
        }
        if (signal && step % 2 == 0)
            object->setNet(signal);
        made.push_back(object);
        outlines.push_back(points);
    };

    // A walk that starts on an empty layer, grows it from its end and deletes a few ahead of itself.
    for (size_t step = 0; step < 40; ++step)
        make(step);
    std::vector<shape*> met;
    // Each object met adds one more until there are 3,000, so the layer grows for most of the
    // walk.
    for (shape* object : top.shapes(0)) {
        met.push_back(object);
        if (made.size() < 3'000)
            make(made.size());
        // Takes the last but one object, which the walk has not reached yet: at 97 objects it is
        // deleting number 95 while it stands at number 56. The final count of 3,000 is not a
        // multiple of 97, so deletion stops once growth does.
        if (made.size() % 97 == 0)
            top.dbDeleteObj(made[made.size() - 2]);
    }
    std::vector<shape*> live;
    // Asks deleted objects whether they are deleted, so their memory must still be readable at
    // this point, before any update().
    std::ranges::copy_if(made, std::back_inserter(live), [](const shape* s) { return !s->isDeleted(); });
    EXPECT_EQ(made.size(), 3'000U);
    // Deleted ahead of the walk: neither met nor in the layer.
    EXPECT_EQ(met, live);
    EXPECT_EQ(top.shapes(0).snapshot(), live);

    // Goes through the deleted objects too: deletion must leave their points and their net
    // readable.
    for (size_t step = 0; step < made.size(); ++step) {
        const shape* object = made[step];
        EXPECT_EQ(object->getNet(), signal && step >= 300 && step % 2 == 0 ? signal : nullptr) << step;
        std::vector<Point> points;
        if (object->kind() == ObjKind::Polygon)
            std::ranges::copy(static_cast<const polygon*>(object)->points(), std::back_inserter(points));
        else if (object->kind() == ObjKind::Path)
            std::ranges::copy(static_cast<const path*>(object)->points(), std::back_inserter(points));
        ASSERT_EQ(points, outlines[step]) << step;
    }
    // A query without height, touching the objects along y = 0. Number 774 was deleted during the
    // walk (97 * 8 - 2) and lies in this range, so the query also has to leave out deleted
    // objects.
    const Rect query(770, 0, 800, 0);
    std::vector<dbObj*> expected;
    std::ranges::copy_if(live, std::back_inserter(expected),
                         [&](shape* s) { return s->bBox().meets(query); });
    // Makes sure the largest object is really part of the comparison below.
    EXPECT_THAT(expected, testing::Contains(made[777]));
    EXPECT_EQ(top.dbGetOverlaps(query, 0), expected);
}

TEST_F(CellView, QueriesAgreeWithAScanWhileTheLayerChanges)
{
    std::mt19937 random(7);
    // Far from the origin, where the tree's floats cannot tell neighbouring coordinates apart.
    const auto anyBox = [&] {
        // The sums reach up to 198 past INT_MAX, so shifted() takes 64-bit steps and must not
        // wrap. Floats at this distance are 128 apart, close to the size of the boxes, so the
        // index must confirm its finds against the exact coordinates.
        const Point corner =
            Point(INT_MAX - 3000, INT_MIN).shifted(int64_t(random() % 3000), int64_t(random() % 3000));
        return Rect(corner, corner.shifted(int64_t(random() % 200), int64_t(random() % 200)));
    };
    cellView& top = view("top");
    std::vector<rectangle*> made;
    for (int step = 0; step < 1500; ++step) {
        made.push_back(top.dbCreateRect(anyBox(), 0));
        // The pick may fall on a rectangle that is already deleted, so deleting twice has to be
        // harmless.
        if (step % 7 == 0)
            top.dbDeleteObj(made[random() % made.size()]);
        if (step % 101 == 0)
            top.setBox(*made[random() % made.size()], anyBox());
        // Rebuilds the trees from time to time, so that both a fresh index and one changed many
        // times are compared.
        if (step % 333 == 0)
            top.optimiseTrees();

        const Rect query = anyBox();
        std::vector<dbObj*> expected;
        // The walk over the layer is the reference: a query must find the same shapes in the same
        // creation order.
        std::ranges::copy_if(top.shapes(0), std::back_inserter(expected),
                             [&](shape* s) { return s->bBox().meets(query); });
        ASSERT_EQ(top.dbGetOverlaps(query, 0), expected) << step;
    }
}

TEST_F(CellView, ArrayPitchesLieAlongTheParentsAxesAndFollowTheMaster)
{
    inst* array = view("top").dbCreateArray({"work", "leaf", "layout"}, {0, 0}, R90, 2, {3, 2, -100, 50});
    // The master has no shapes yet, so the array is not found even at its own origin.
    EXPECT_TRUE(view("top").dbGetOverlaps({0, 0, 0, 0}, Layer::Instances).empty());
    view("leaf").dbCreateRect({0, 0, 10, 5}, 0);
    // The 10 by 5 leaf turned by R90 and doubled is -10, 0 to 0, 20. Three rows at -100 bring the
    // bottom to -200 and two columns at 50 bring the right to 50: the pitches are neither turned
    // nor magnified.
    EXPECT_EQ(array->bBox(), Rect(-10, -200, 50, 20));
    // The query meets the array at a single corner, 50, 20, and that counts as an overlap.
    EXPECT_THAT(view("top").dbGetOverlaps({50, 20, 60, 60}, Layer::Instances), ElementsAre(array));
}

TEST_F(CellView, PlacedBoxesTurnMirrorRepeatAndStopAtTheEndsOfTheRange)
{
    // The leaf is 10 by 5, so a wrong turn shows in the box. R90 at 100, 200 gives 95, 200 to 100,
    // 210. Grids are rows, columns, row pitch, column pitch: {2, 3, 20, 100} reaches 2 * 100 + 10
    // = 210 across and 20 + 5 = 25 up. Near INT_MAX and INT_MIN an edge must stop at the limit,
    // which may leave a box without height.
    const struct {
        orient_t orient;
        Point origin;
        double magnification;
        Grid grid;
        Rect box;
    } cases[] = {
        {R0, {100, 200}, 1, {}, {100, 200, 110, 205}},
        {R90, {100, 200}, 1, {}, {95, 200, 100, 210}},
        {R180, {100, 200}, 1, {}, {90, 195, 100, 200}},
        {R270, {100, 200}, 1, {}, {100, 190, 105, 200}},
        {MX, {100, 200}, 1, {}, {100, 195, 110, 200}},
        {MXR90, {100, 200}, 1, {}, {100, 200, 105, 210}},
        {MY, {100, 200}, 1, {}, {90, 200, 100, 205}},
        {MYR90, {100, 200}, 1, {}, {95, 190, 100, 200}},
        {R0, {INT_MAX - 5, INT_MIN}, 1, {}, {INT_MAX - 5, INT_MIN, INT_MAX, INT_MIN + 5}},
        {MX, {0, INT_MIN}, 1, {}, {0, INT_MIN, 10, INT_MIN}},
        {R0, {0, 0}, 1, {2, 3, 20, 100}, {0, 0, 210, 25}},
        {R180, {0, 0}, 1, {2, 2, -20, -100}, {-110, -25, 0, 0}},
        {R0, {INT_MAX - 20, 0}, 1, {1, 3, 0, 100}, {INT_MAX - 20, 0, INT_MAX, 5}},
        {R90, {1, 1}, 2, {}, {-9, 1, 1, 21}},
    };
    view("leaf").dbCreateRect({0, 0, 10, 5}, 0);
    for (const auto& c : cases) {
        // The default grid stands for a single instance, so the table covers both ways of placing.
        const inst* placed =
            c.grid == Grid()
                ? view("top").dbCreateInst({"work", "leaf", "layout"}, c.origin, c.orient, c.magnification)
                : view("top").dbCreateArray({"work", "leaf", "layout"}, c.origin, c.orient, c.magnification,
                                            c.grid);
        EXPECT_EQ(placed->bBox(), c.box) << int(c.orient) << " at " << c.origin.x << ", " << c.origin.y;
    }
}

TEST_F(CellView, TheBoxOfPlacementsFollowsRunsOfMastersAndOrientations)
{
    view("leaf").dbCreateRect({0, 0, 10, 5}, 0);
    view("other").dbCreateRect({-3, -4, 2, 1}, 0);
    view("empty");
    // Neighbouring rows often share a master and an orientation and then change one of them, so a
    // box worked out once for a run must not be used beyond it. The table also has an empty
    // master, one that does not exist, changed magnifications and origins at the ends of the
    // range.
    const struct {
        const char* master;
        orient_t orient;
        Point origin;
        double magnification = 1;
    } placements[] = {
        {"leaf", R0, {0, 0}},          {"leaf", R0, {-50, 7}},     {"leaf", R90, {0, 0}},
        {"leaf", R90, {300, -9}},      {"other", R90, {0, 0}},     {"empty", R0, {900, 900}},
        {"missing", R0, {-900, 0}},    {"leaf", MX, {0, INT_MIN}}, {"leaf", MX, {INT_MAX - 3, 0}},
        {"other", MYR90, {20, 20}, 3}, {"leaf", R180, {40, 40}},
    };
    cellView& top = view("top");
    Rect expected;
    for (const auto& p : placements)
        expected.unionWith(
            top.dbCreateInst({"work", p.master, "layout"}, p.origin, p.orient, p.magnification)->bBox());
    expected.unionWith(
        top.dbCreateArray({"work", "leaf", "layout"}, {0, 100}, R0, 1, {2, 3, 10, 20})->bBox());
    // Checked first as it was grown one placement at a time and again after update(), which must
    // agree.
    EXPECT_EQ(top.getLpp(Layer::Instances)->bBox(), expected);
    top.update();
    EXPECT_EQ(top.bBox(), expected);
}

TEST_F(CellView, TheBoxCoversEachInstanceAsItIsAddedThoughItsMasterGrowsBetween)
{
    cellView& top = view("top");
    cellView& leaf = view("leaf");
    leaf.dbCreateRect({0, 0, 10, 5}, 0);
    top.dbCreateInst(leaf.masterName(), {0, 0}, R90);
    // The master grows after the first placement, from 10 to 40 long. The second must be measured
    // with the new shape, giving 995, 0 to 1000, 40; a box remembered from the first placement
    // would end at 10.
    leaf.dbCreateRect({0, 0, 40, 5}, 0);
    const inst* second = top.dbCreateInst(leaf.masterName(), {1000, 0}, R90);
    EXPECT_EQ(second->bBox(), Rect(995, 0, 1000, 40));
    EXPECT_EQ(top.bBox(), Rect(-5, 0, 1000, 40));
}

TEST_F(CellView, TheBoxAtUpdateFollowsInstancesThatMoveTurnGoOrChangeMasters)
{
    // Each change affects the far instance, its master or the scale, and "nothing" is the control.
    // Growing the master alters the top view's box without touching the top view itself, so
    // update() cannot rely on changes made to the view alone.
    const struct {
        const char* change;
        std::function<void(cellView& top, inst& far)> apply;
    } cases[] = {
        {"nothing", [](cellView&, inst&) {}},
        {"moved",
         [](cellView&, inst& far) {
             far.origin({-500, 20});
         }},
        {"turned", [](cellView&, inst& far) { far.orient(R90); }},
        {"deleted", [](cellView& top, inst& far) { top.dbDeleteObj(&far); }},
        {"unbound", [](cellView&, inst& far) { far.setMaster(nullptr); }},
        {"renamed", [](cellView&, inst& far) { far.cellName("other"); }},
        {"grown",
         [](cellView& top, inst&) {
             top.lib()->dbFindCellViewByName("leaf", "layout")->dbCreateRect({0, 0, 10, 90}, 0);
         }},
        {"rescaled", [](cellView& top, inst&) { top.lib()->setDbuPerUU(2000); }},
    };
    for (const auto& c : cases) {
        cellView& top = view("top");
        // The same views serve all cases, so they are emptied and refilled to give each change the
        // same start.
        top.clear();
        cellView& leaf = view("leaf");
        leaf.clear();
        leaf.dbCreateRect({0, 0, 10, 5}, 0);
        view("other").clear();
        view("other").dbCreateRect({0, 0, 3, 3}, 0);
        top.dbCreateInst(leaf.masterName(), {0, 0}, R0);
        top.dbCreateArray(leaf.masterName(), {0, 100}, R0, 1, {2, 2, 20, 20});
        inst* far = top.dbCreateInst(leaf.masterName(), {300, 0}, MX);
        c.apply(top, *far);
        top.update();
        // Built from the instances still in the view, each giving its present box, so a deleted
        // one no longer counts.
        Rect expected;
        for (const inst* placement : top.insts())
            expected.unionWith(placement->bBox());
        EXPECT_EQ(top.bBox(), expected) << c.change;
        // Undoes the rescaling, which would otherwise carry over into any case added after it.
        lib().setDbuPerUU(1000);
    }
}

TEST_F(CellView, InstanceNamesAreGeneratedAndRepeatsLoseNothing)
{
    cellView& top = view("top");
    const auto place = [&](std::string_view name) {
        return top.dbCreateInst({"work", "leaf", "layout"}, {}, R0, 1, name);
    };
    place("");
    inst* first = place("I0");
    inst* second = place("I0");
    // The instance placed without a name got I1, and a repeated name is accepted as it stands.
    EXPECT_THAT(namesOf(top.insts()), ElementsAre("I1", "I0", "I0"));

    for (int i = 0; i < 100; ++i)
        place("");
    // Of two instances with the same name the lookup gives the later one, and the hundred
    // generated names in between do not disturb it. Renaming that one brings the earlier back, and
    // deleting the earlier leaves none.
    EXPECT_EQ(top.dbFindInstByName("I0"), second);
    second->instName("renamed");
    EXPECT_EQ(top.dbFindInstByName("I0"), first);
    EXPECT_EQ(top.dbFindInstByName("renamed"), second);
    top.dbDeleteObj(first);
    EXPECT_EQ(top.dbFindInstByName("I0"), nullptr);
    // 1 + 2 + 100 placed, less the one deleted.
    EXPECT_EQ(top.getNumInsts(), 102U);
}

TEST_F(CellView, PropertiesAreOrderedTypedAndReplacedInPlace)
{
    cellView& top = view("top");
    // A plain character pointer also converts to bool, so this checks that it is stored as a
    // string.
    const char* text = "no";
    top.dbAddProp("a", 1.5);
    top.dbAddProp("b", text);
    for (int i = 0; i < 100; ++i)
        top.dbAddProp("p" + std::to_string(i), i);
    // Setting a name again keeps its place at the front but takes the new type. The count stays at
    // a, b and the hundred p names, 102.
    top.dbAddProp("a", true);

    EXPECT_EQ(top.dbGetPropList().size(), 102U);
    EXPECT_EQ(top.dbGetPropList()[0].type(), PropType::Bool);
    EXPECT_STREQ(top.dbGetStringProp("b"), "no");
    EXPECT_EQ(top.dbGetIntProp("p99"), 99);
    // A getter of the wrong type gives null; the integer is not converted to text.
    EXPECT_EQ(top.dbGetStringProp("p99"), nullptr);
}

TEST_F(CellView, FourPointOutlinesKeepTheirPointsWhetherOrNotTheyAreBoxes)
{
    // The points must come back in the order given and from the same starting corner, so a box
    // cannot be rebuilt from its two extremes alone.
    const std::vector<std::vector<Point>> outlines = {
        // Boxes from each corner, either way round, and boxes without area.
        {{0, 0}, {0, 5}, {9, 5}, {9, 0}},
        {{0, 0}, {9, 0}, {9, 5}, {0, 5}},
        {{9, 5}, {9, 0}, {0, 0}, {0, 5}},
        {{9, 5}, {0, 5}, {0, 0}, {9, 0}},
        {{0, 5}, {0, 0}, {9, 0}, {9, 5}},
        {{9, 0}, {0, 0}, {0, 5}, {9, 5}},
        {{3, 3}, {3, 3}, {3, 3}, {3, 3}},
        {{0, 0}, {0, 4}, {0, 4}, {0, 0}},
        // Not boxes: sides that cross, a diamond, a side that is off by one.
        {{0, 0}, {0, 5}, {9, 0}, {9, 5}},
        {{0, 0}, {5, 5}, {10, 0}, {5, -5}},
        {{0, 0}, {0, 5}, {9, 5}, {9, 1}},
    };
    cellView& top = view("top");
    for (const auto& outline : outlines) {
        const polygon* made = top.dbCreatePolygon(outline, 0);
        EXPECT_THAT(made->points(), ElementsAreArray(outline));
        EXPECT_EQ(made->bBox(), Rect::around(outline));
    }

    // Doubling the units per user unit doubles the stored coordinates, so that shapes keep their
    // real size.
    ASSERT_TRUE(lib().setDbuPerUU(lib().dbuPerUU() * 2));
    // Relies on the walk following creation order to pair each polygon with its outline.
    auto outline = outlines.begin();
    for (const shape* made : top.shapes(0)) {
        std::vector<Point> doubled;
        for (const Point point : *outline++)
            doubled.emplace_back(point.x * 2, point.y * 2);
        EXPECT_THAT(static_cast<const polygon*>(made)->points(), ElementsAreArray(doubled));
    }
}

TEST_F(CellView, MultiPartPathDrawsWiresAndRowsOfRectangles)
{
    lib().addMPPLayer("ring", {.width = 40, .begin = 20, .end = 20, .layer = 0});
    // Squares of 10 with gaps of 20 along a path of 84: three fit, taking 3 * 10 + 2 * 20 = 70.
    // The remaining 14 is split evenly, so the row starts at 7 and goes on at 37 and 67.
    lib().addMPPLayer("ring", {.width = 10, .length = 10, .space = 20, .layer = 1});
    const mpp* ring = view("top").dbCreateMPP("ring", std::array{Point(0, 0), Point(84, 0)});

    const auto boxes = [&](int grid) {
        std::vector<Rect> found;
        for (const mpp::Part& part : ring->createPolygons(grid))
            found.push_back(Rect::around(part.outline));
        return found;
    };
    EXPECT_THAT(boxes(0), ElementsAre(Rect(-20, -20, 104, 20), Rect(7, -5, 17, 5), Rect(37, -5, 47, 5),
                                      Rect(67, -5, 77, 5)));
    // With a grid of 5 the first square moves from 7 to 5 and keeps its size.
    EXPECT_EQ(boxes(5)[1], Rect(5, -5, 15, 5));
}

TEST_F(CellView, StaysWithinItsMemoryBudgetWithTheIndexBuilt)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer has its own allocator";
#endif
    constexpr int count = 1'000'000;
    const auto bytesEach = [&](int layer, auto create) {
        // Large blocks are mapped separately and are not part of uordblks, so both figures are
        // needed to see what the chunks of a layer take.
        const auto inUse = [] { return mallinfo2().uordblks + mallinfo2().hblkhd; };
        const size_t before = inUse();
        // Lays the objects out 1,000 to a row at a pitch of 20; they are at most 10 wide, so no
        // two of them overlap.
        for (int i = 0; i < count; ++i)
            create(Point(i % 1000 * 20, i / 1000 * 20));
        // The query makes sure the index exists, so that its memory is counted too.
        view("top").dbGetOverlaps({0, 0, 1, 1}, layer);
        return (inUse() - before) / count;
    };
    // Both views are made before the measuring starts, so their own cost is not spread over the
    // objects.
    cellView& top = view("top");
    view("leaf").dbCreateRect({0, 0, 10, 10}, 0);
    // These polygons are boxes given by four corners, the same kind of outline the earlier test
    // compares point by point.
    EXPECT_LE(bytesEach(0, [&](Point at) { top.dbCreatePolygon(Rect(at, at.shifted(9, 9)).corners(), 0); }),
              100U);
    EXPECT_LE(bytesEach(Layer::Instances,
                        [&](Point at) {
                            top.dbCreateInst({"work", "leaf", "layout"}, at, R0);
                        }),
              150U);
}

} // namespace
