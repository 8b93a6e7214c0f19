/*
 * Runs io_Boolean on small hand-drawn layouts and checks the polygons it writes against areas or
 * boxes worked out by hand. Tests draw operands on layers a and b of the cell top, call run, and
 * read layer out of the separate cell result back through boxes or areas. A run adds to what
 * result already holds, so it has to be cleared before the next output can be checked alone. The
 * closing tests cover failures, both as logged by a direct call and as printed by the boolean
 * command step.
 */
#include "tests/support/support.h"
#include "translators/verify/io_Boolean.h"

namespace {

using cdb::Point;
using cdb::Rect;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

class Boolean : public test::DbTest {
protected:
    static constexpr short a = 0, b = 1, out = 2;
    cdb::cellView& top = view("top");

    // io_Boolean takes trapezoids before doSize, the reverse of the order here, and both are bool,
    // so a swap would compile unnoticed. The size is in user units: 0.001 moves an edge by one
    // database unit.
    bool run(int op, bool hierarchical = true, bool doSize = false, double size = 0, bool trapezoids = false)
    {
        return io_Boolean(&top, nullptr, &result())
            .run(a, b, out, op, hierarchical, trapezoids, doSize, size);
    }

    static cdb::cellView& result() { return view("result"); }

    static std::vector<Rect> boxes()
    {
        std::vector<Rect> found;
        for (const cdb::shape* shape : result().shapes(out))
            found.push_back(shape->bBox());
        return found;
    }

    // doubleArea gives twice the area, hence the division. The cast is unchecked, so this holds
    // only while the shapes on out are polygons.
    static std::vector<double> areas()
    {
        std::vector<double> found;
        for (const cdb::shape* shape : result().shapes(out))
            found.push_back(double(cdb::doubleArea(static_cast<const cdb::polygon*>(shape)->points())) / 2);
        return found;
    }
};

TEST_F(Boolean, EachOperationWritesItsAreaAndSizesOnRequest)
{
    // The first box overlaps b, the second is clear of b but 4 units from the first, and the third
    // abuts b at x = 60. That lets the three Select operations give different answers.
    for (const Rect& box : {Rect(0, 0, 10, 10), Rect(14, 0, 24, 10), Rect(50, 0, 60, 20)})
        top.dbCreateRect(box, a);
    // Both layers together span -5..70 by 0..20, an area of 1500. Not1 gives what a leaves free in
    // that box: 1500 - 400 = 1100, in pieces of 900 and 200.
    for (const Rect& box : {Rect(-5, 0, 5, 10), Rect(60, 0, 70, 10)})
        top.dbCreateRect(box, b);
    // And leaves 5 by 10; grown by 1 on each side it is 7 by 12 = 84, while 0.0004 rounds to no
    // growth and -0.003 takes 6 off a width of 5, leaving nothing. Or1 ignores its size because
    // doSize is false, but Size and OverUnderSize use theirs regardless. Growing by 2 closes the
    // gap of 4, so Size gives 28 by 14 = 392, and shrinking back gives 24 by 10 = 240.
    const struct {
        int op;
        bool doSize;
        double size;
        std::vector<double> areas;
    } cases[] = {
        {io_Boolean::And, false, 0.001, {50}},
        {io_Boolean::And, true, 0.001, {84}},
        {io_Boolean::And, true, 0.0004, {50}},
        {io_Boolean::And, true, -0.003, {}},
        {io_Boolean::Or2, false, 0, {150, 100, 300}},
        {io_Boolean::Or1, false, 0.002, {100, 100, 200}},
        {io_Boolean::Not2, false, 0, {50, 100, 200}},
        {io_Boolean::Not1, false, 0, {900, 200}},
        {io_Boolean::Xor, false, 0, {50, 50, 100, 300}},
        {io_Boolean::Size, false, 0.002, {392, 336}},
        {io_Boolean::OverUnderSize, false, 0.002, {240, 200}},
        {io_Boolean::OverUnderSize, false, -0.005, {}},
        {io_Boolean::SelectTouch, false, 0, {100, 200}},
        {io_Boolean::SelectOverlap, true, -0.001, {64}},
        {io_Boolean::SelectAbut, false, 0, {200}},
    };
    for (const auto& c : cases) {
        result().clear();
        EXPECT_TRUE(run(c.op, true, c.doSize, c.size));
        // The pointer difference prints the index of the failing row.
        EXPECT_THAT(areas(), testing::UnorderedElementsAreArray(c.areas)) << &c - cases;
    }
}

TEST_F(Boolean, AnEmptyLayerLeavesTheOtherMergedOrNothing)
{
    // Shapes of no area are no operand.
    const auto fill = [&](short full, short empty) {
        top.clear();
        top.dbCreateRect({0, 0, 10, 10}, full);
        top.dbCreateRect({5, 0, 15, 10}, full);
        top.dbCreateRect({0, 0, 0, 10}, empty);
        top.dbCreatePath({{{0, 0}, {9, 0}}}, empty, {.width = 0});
        top.dbCreateEllipse({0, 0}, 5, 0, empty);
        top.dbCreateLabel({0, 0}, "text", R0, 1, db_TextAlign::Centre, empty);
    };
    // The two full boxes overlap, so a merged result is one box 0..15. The codes -1 and 11 stand
    // for no operation and must give nothing, without a message.
    const struct {
        int op;
        bool isFirstEmpty;
        std::vector<Rect> result;
    } cases[] = {
        {io_Boolean::Or2, false, {{0, 0, 15, 10}}},
        {io_Boolean::Not2, false, {{0, 0, 15, 10}}},
        {io_Boolean::Xor, false, {{0, 0, 15, 10}}},
        {io_Boolean::Or2, true, {{0, 0, 15, 10}}},
        {io_Boolean::Xor, true, {{0, 0, 15, 10}}},
        {io_Boolean::Not2, true, {}},
        {io_Boolean::And, false, {}},
        {io_Boolean::And, true, {}},
        {io_Boolean::SelectTouch, false, {}},
        {io_Boolean::SelectOverlap, false, {}},
        {io_Boolean::SelectAbut, false, {}},
        {-1, false, {}},
        {11, false, {}},
    };
    for (const auto& c : cases) {
        // With isFirstEmpty the boxes go to b and the shapes without area to a, which matters for
        // Not2: a minus nothing is a, but nothing minus b is nothing.
        fill(c.isFirstEmpty ? b : a, c.isFirstEmpty ? a : b);
        result().clear();
        EXPECT_EQ(run(c.op), !c.result.empty()) << c.op << ' ' << c.isFirstEmpty;
        EXPECT_EQ(boxes(), c.result) << c.op << ' ' << c.isFirstEmpty;
    }
    EXPECT_EQ(messages, "");
}

TEST_F(Boolean, CollectsViasMultiPartPathsAndArraysThroughTheHierarchy)
{
    cdb::via via("v");
    via.addViaLayer(a, {0, 0, 4, 2});
    lib().addVia(via);
    lib().addMPPLayer("ring", {.width = 2, .layer = a});
    view("via").dbCreateViaInst("v", {10, 0}, R90);
    view("mpp").dbCreateMPP("ring", {{{0, 0}, {10, 0}}});
    // The via box 0..4 by 0..2 turned by R90 at x = 10 becomes 8..10 by 0..4, and MX flips it to
    // -4..0. The second row lies 50 higher, at 46..50, as the pitch is not mirrored.
    view("middle").dbCreateArray(view("via").masterName(), {0, 0}, MX, 1, {.rows = 2, .rowPitch = 50});
    // R90 with magnification 2 sends x, y to 1000 - 2y, 2x. The rows at y -4..0 and 46..50 thus
    // land at x 1000..1008 and 900..908, both at y 16..20.
    top.dbCreateInst(view("middle").masterName(), {1000, 0}, R90, 2);
    top.dbCreateInst(view("mpp").masterName(), {0, 500}, R0);
    // A master that does not exist adds no shapes and must not make the run fail.
    top.dbCreateInst({"work", "missing", "layout"}, {0, 0}, R0);

    // top has no shapes of its own on a, so without the hierarchy there is nothing to merge.
    EXPECT_FALSE(run(io_Boolean::Or1, false));
    EXPECT_TRUE(run(io_Boolean::Or1));
    EXPECT_THAT(boxes(), UnorderedElementsAre(Rect(1000, 16, 1008, 20), Rect(900, 16, 908, 20),
                                              Rect(0, 499, 10, 501)));
}

TEST_F(Boolean, CutsAHoleOnlyIntoItsOwnPolygon)
{
    // This polygon is on the output layer before the run and encloses both holes. Its area must
    // stay 550 * 550, which shows that holes are cut only into polygons of the same run.
    result().dbCreatePolygon(Rect(-50, -50, 500, 500).corners(), out);
    top.dbCreateRect({0, 0, 30, 30}, a);
    top.dbCreateRect({100, 0, 150, 30}, a);
    for (const int x : {10, 110, 130})
        top.dbCreateRect({x, 10, x + 10, 20}, b);
    EXPECT_TRUE(run(io_Boolean::Not2));
    EXPECT_THAT(areas(), UnorderedElementsAre(550 * 550, 800, 1300));

    result().clear();
    EXPECT_TRUE(run(io_Boolean::Not2, true, false, 0, true));
    for (const cdb::shape* piece : result().shapes(out))
        EXPECT_EQ(static_cast<const cdb::polygon*>(piece)->points().size(), 4U);
    // Cut into horizontal bands, the box with one hole gives 4 pieces and the box with two gives
    // 5. A finer cut is allowed.
    EXPECT_GE(areas().size(), 9U);
}

TEST_F(Boolean, AHoleMayHaveMorePointsThanSixteenBitsCount)
{
    // A staircase of unit steps, 2 * steps + 2 points.
    constexpr int steps = 33000, margin = 10;
    // Row k from the top is k units wide, so the area is steps * (steps + 1) / 2. The outline has
    // 66002 points, above the 65535 that sixteen bits can count.
    std::vector<Point> stairs = {{margin, margin}, {margin + steps, margin}};
    for (int k = steps; k >= 1; --k)
        stairs.insert(stairs.end(),
                      {{margin + k, margin + steps - k + 1}, {margin + k - 1, margin + steps - k + 1}});
    top.dbCreatePolygon(stairs, b);
    top.dbCreateRect({0, 0, steps + 2 * margin, steps + 2 * margin}, a);

    EXPECT_TRUE(run(io_Boolean::Not2));
    ASSERT_THAT(areas(), ElementsAre(double(steps + 2 * margin) * (steps + 2 * margin) -
                                     double(steps) * (steps + 1) / 2));
    // The hole is joined to the outer outline as one polygon, so its points come on top of the
    // four corners.
    EXPECT_GT(static_cast<const cdb::polygon*>(*result().shapes(out).begin())->points().size(),
              stairs.size());
}

TEST_F(Boolean, ReportsWhatCannotBeFlattenedOrWritten)
{
    view("leaf").dbCreateRect({0, 0, 10, 10}, a);
    const cdb::Grid huge{.rows = 65535, .columns = 65535};
    const cdb::MasterName leaf = view("leaf").masterName();
    // The leaf box is 10 wide, so placed here its right edge would be at INT_MAX + 1.
    const cdb::Point origin, edge(INT_MAX - 9, 0);
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { top.dbCreateInst(top.masterName(), origin, R0); }, "Cyclic hierarchy"},
        {[&] { top.dbCreateInst(leaf, edge, R0); }, "range of coordinates"},
        {[&] { top.dbCreateCircle(edge, 20, a); }, "range of coordinates"},
        {[&] { top.dbCreateArray(leaf, origin, R0, 1, huge); }, "too large"},
    };
    // The shapes are built by a function per row because top must be cleared first. Exactly one
    // error is expected, so a failure must not be reported again further up.
    for (const auto& [build, message] : cases) {
        top.clear();
        errors.clear();
        build();
        EXPECT_FALSE(run(io_Boolean::Or1));
        EXPECT_THAT(errors, ElementsAre(HasSubstr(message)));
    }
    // The leaf has a box on a, yet without a result cell and with layer -1 the run must return
    // false.
    EXPECT_FALSE(
        io_Boolean(&view("leaf"), nullptr, nullptr).run(a, b, -1, io_Boolean::Or1, true, false, false, 0));
}

TEST_F(Boolean, TheStepSaysOnceWhyItWroteNothing)
{
    tech().createLayer("a", "drawing");
    view("leaf").dbCreateRect({0, 0, 10, 10}, a);
    const test::Strings merge = {"boolean", "merge", "--cell", "top", "--layer", "a", "--out", "c"};
    const struct {
        bool isTooLarge;
        const char* said;
        const char* notSaid;
    } cases[] = {
        {false, "boolean wrote no result; the operation gives nothing on these layers", "error"},
        {true, "Cell top is too large to flatten", "wrote no result"},
    };
    // An empty result and a failed run both write nothing, but the step must tell them apart: the
    // first is no error, and the second must not add the message for an empty result.
    for (const auto& c : cases) {
        top.clear();
        if (c.isTooLarge)
            top.dbCreateArray(view("leaf").masterName(), {}, R0, 1, {.rows = 65535, .columns = 65535});
        const test::Outcome outcome = test::runSteps(merge);
        EXPECT_THAT(outcome.err, HasSubstr(c.said)) << outcome;
        EXPECT_THAT(outcome.err, testing::Not(HasSubstr(c.notSaid))) << outcome;
    }
}

} // namespace
