/*
 * Exercises a library through its public calls: binding instances to masters, issuing layers,
 * sharing via definitions, sorting object lists and changing the database units. Most tests run on
 * the `DbTest` fixture, taking its library, views and technology from `lib()`, `view()` and
 * `tech()`, and reading reported messages from `errors`. The rescaling test fills a library with
 * `fill`, flattens what it holds into lists of numbers with the `add` overloads, and compares
 * those lists before and after the change. Several tests depend on the order of creation, because
 * layer numbers are handed out in sequence and instances may be placed before their masters exist.
 */
#include "tests/support/support.h"

namespace {

using namespace cdb;
using namespace test;
using testing::ElementsAre;

using Library = DbTest;

TEST_F(Library, InstancesFollowTheirMasterThroughItsLife)
{
    // Placed before the library "cells" exists, so the instance holds just the names of its master
    // and has nothing to point to yet.
    const inst* instance = view("top").dbCreateInst({"cells", "leaf", "layout"}, {}, R0);
    EXPECT_EQ(instance->getMaster(), nullptr);

    library* cells = db::createLib("cells");
    cellView* leaf = cells->dbOpenCellView("leaf", "layout", 'w');
    leaf->dbCreateNet("n");
    EXPECT_EQ(instance->getMaster(), leaf);
    // Opening an existing view with 'w' empties it but keeps the same object, so pointers held by
    // instances stay good; the net made above is gone.
    EXPECT_EQ(cells->dbOpenCellView("leaf", "layout", 'w'), instance->getMaster());
    EXPECT_EQ(leaf->getNumNets(), 0U);

    // The instance was placed under the name "cells". After the rename it still loses its master
    // on deletion, and it gains the new one when the view is made again below.
    cells->libName("renamed");
    EXPECT_TRUE(cells->dbDeleteCellView("leaf", "layout"));
    EXPECT_EQ(instance->getMaster(), nullptr);
    // Mode 'r' does not create a missing view, whereas 'a' below does.
    EXPECT_EQ(cells->dbOpenCellView("leaf", "layout", 'r'), nullptr);
    EXPECT_TRUE(cells->cells().empty());

    leaf = cells->dbOpenCellView("leaf", "layout", 'a');
    EXPECT_EQ(instance->getMaster(), leaf);
    delete cells;
    EXPECT_EQ(instance->getMaster(), nullptr);
    // Deleting the library takes it off the global list, leaving the one that holds "top".
    EXPECT_EQ(db::m_libs->count(), 1);
}

TEST_F(Library, AnInstanceMadeLikeAnotherHasItsMasterInAnyLibrary)
{
    inst* model = view("top").dbCreateInst({"cells", "leaf", "layout"}, {}, MXR90, 2.0, "I1");
    library* cells = db::createLib("cells");
    cellView* elsewhere = cells->dbOpenCellView("top", "layout", 'w');
    // Both copies are made while the master is still missing, one in the model's own library and
    // one in the library the model refers to. Each must be bound once "leaf" appears, so the
    // reference has to carry over and not merely a resolved pointer.
    const inst* copies[] = {view("top").dbCreateInst(*model, {5, 0}, R90, 3.0),
                            elsewhere->dbCreateInst(*model, {5, 0}, R90, 3.0)};
    cellView* leaf = cells->dbOpenCellView("leaf", "layout", 'w');
    for (const inst* copy : copies) {
        EXPECT_EQ(copy->getMaster(), leaf);
        EXPECT_STREQ(copy->cellName(), "leaf");
        EXPECT_EQ(copy->origin(), Point(5, 0));
        EXPECT_EQ(copy->orient(), R90);
        EXPECT_EQ(copy->magnification(), 3.0);
        // The copy takes position, orientation and magnification from the arguments and gets a
        // name of its own, so looking up "I1" still finds the model.
        EXPECT_STRNE(copy->name(), "I1");
    }
    EXPECT_EQ(view("top").dbFindInstByName("I1"), model);
    delete cells;
}

TEST_F(Library, BoxesAreWorkedOutBottomUpAtAnyDepth)
{
    // Deep enough that working out boxes with one nested call per level would risk running out of
    // stack.
    constexpr int depth = 100'000;
    for (int i = 0; i < depth; ++i)
        view(std::to_string(i)).dbCreateInst({"work", std::to_string(i + 1), "layout"}, {1, 0}, R0);
    view(std::to_string(depth)).dbCreateRect({0, 0, 5, 5}, 0);
    lib().dbBindInstMasters();
    // Each of the 100000 levels shifts its content by 1 in x, so the left edge 0 becomes 100000
    // and the right edge 5 becomes 100005.
    EXPECT_EQ(view("0").bBox(), Rect(depth, 0, depth + 5, 5));
}

TEST_F(Library, LayersAreIssuedInOrderUntilNoneIsLeft)
{
    EXPECT_EQ(tech().getLayerNum("m1", "drawing"), -1);
    EXPECT_EQ(tech().createLayer("text", "drawing"), 0);
    // The "pin" layer gets a reserved number and uses up none of the sequence: the next layer
    // issued is 1.
    EXPECT_EQ(tech().createLayer("pin", "drawing"), Layer::Pins);
    EXPECT_EQ(tech().getLayerNum({68, 20}, false), -1);
    // With `true` a pair that no layer has yet is given a new layer; with `false`, as above, the
    // lookup just answers -1.
    EXPECT_EQ(tech().getLayerNum({68, 20}, true), 1);

    // The repeated pair {5, 0} is stored once, hence two pairs. Layer 0 now lists {68, 20} as
    // well, yet looking that pair up still gives layer 1, which had it first.
    for (const GdsPair pair : {GdsPair{5, 0}, {68, 20}, {5, 0}})
        tech().addLayerGDSPair(0, pair);
    EXPECT_EQ(tech().getLayerGDSPair(0).size(), 2U);
    EXPECT_EQ(tech().getLayerNum({68, 20}, true), 1);

    // One number below the range, one inside it that has not been issued, and one past its end.
    // `editLayer` still returns something writable for each, but the write must not show up in the
    // table.
    for (const int unused : {-1, 2, Layer::Count}) {
        tech().editLayer(unused).type = lyrType::Cut;
        EXPECT_EQ(tech().getLayerType(unused), lyrType::Other);
        EXPECT_FALSE(tech().layerTable(unused).defined);
    }
    // Numbers 0 and 1 are taken, so this uses up the rest below `FirstSystem`; the pair asked for
    // afterwards finds none left and gets -1.
    for (int layer = 2; layer < Layer::FirstSystem; ++layer)
        ASSERT_EQ(tech().createLayer(std::to_string(layer), "drawing"), layer);
    EXPECT_EQ(tech().getLayerNum({1, 1}, true), -1);
}

TEST_F(Library, AViaConnectsItsConductingLayersWhereverTheyAreListed)
{
    const int lower = tech().createLayer("m1", "net");
    const int cut = tech().createLayer("v1", "net");
    const int upper = tech().createLayer("m2", "net");
    via definition("v12");
    // Listed as cut, upper, lower, so neither the first nor the last entry of the list can be
    // taken for the lower metal.
    definition.addViaLayer(cut, {-5, -5, 5, 5});
    definition.addViaLayer(upper, {-9, -9, 9, 9});
    definition.addViaLayer(lower, {-5, -8, 5, 8});

    const via* held = lib().addVia(definition);
    EXPECT_EQ(held->getFirstLayer(), lower);
    EXPECT_EQ(held->getLastLayer(), upper);
    // Asks with another purpose of "m2", which has its own layer number. It still counts as the
    // upper side, so the answer is the lower metal.
    EXPECT_EQ(held->getOtherViaLayer(tech().createLayer("m2", "nt1")), lower);
    // Adding a definition under a name already held, without asking to replace it, returns the
    // held one with its three layers; the empty newcomer is dropped.
    EXPECT_EQ(lib().addVia(via("v12"))->layers().size(), 3U);
    EXPECT_EQ(view("top").dbCreateViaInst("v12", {100, 0}, R90)->bBox(), Rect(91, -9, 109, 9));
    EXPECT_EQ(view("top").dbCreateViaInst("v23", {}, R0), nullptr);
}

TEST_F(Library, ARedefinedViaMovesTheBoxesOfItsInstancesInTheIndex)
{
    const int metal = tech().createLayer("m1", "net");
    via small("v");
    small.addViaLayer(metal, {-5, -5, 5, 5});
    lib().addVia(small);
    const viaInst* placed = view("top").dbCreateViaInst("v", {100, 0}, R0);
    // The small via placed at x = 100 reaches 105 and the large one 150, so a search around 140
    // tells whether the index holds the old box or the new one.
    const Rect beyond(140, -1, 141, 1);
    EXPECT_THAT(view("top").dbGetOverlaps(beyond, Layer::ViaInstances), testing::IsEmpty());

    via large("v");
    large.addViaLayer(metal, {-50, -5, 50, 5});
    lib().addVia(large, true);
    EXPECT_THAT(view("top").dbGetOverlaps(beyond, Layer::ViaInstances), testing::ElementsAre(placed));
    // Changes the held definition directly, with no call to `addVia`. The instance now reaches y =
    // 80 and must be found at y = 70, so this route has to refresh the index too.
    lib().getViaByName("v")->addViaLayer(metal, {-5, -80, 5, 80});
    EXPECT_THAT(view("top").dbGetOverlaps({99, 70, 101, 71}, Layer::ViaInstances),
                testing::ElementsAre(placed));
}

TEST(ObjList, SortsLongSortedInputAndKeepsItsEnds)
{
    std::vector<int> values(200'000);
    dbObjList<int> list;
    for (int& value : values) {
        // The count before the push serves as the value, so the input is already in order. That is
        // the worst case for a sort that splits at an end element, both in time and in depth of
        // recursion.
        value = list.count();
        list.push(&value);
    }
    // A null entry is not stored: the count checked below is still 200000.
    list.append(nullptr);
    for (int pass = 0; pass < 2; ++pass)
        list.sort([](int* a, int* b) { return *a < *b; });
    // Taking off the last entry and appending it again fails if the list does not move its end
    // back on removal.
    list.remove(&values.back());
    list.append(&values.back());

    int expected = 0;
    for (const int* value = list.first(); value; value = list.next())
        ASSERT_EQ(*value, expected++);
    EXPECT_EQ(expected, 200'000);
    EXPECT_EQ(list.count(), expected);
    list.clear();
    EXPECT_EQ(list.first(), nullptr);
}

namespace units {

using Distances = std::vector<int64_t>;

// The `add` overloads flatten a value into its distances in a fixed order, as 64-bit numbers, so
// that differing kinds of object can be compared as plain lists and scaled without overflow.
void add(Distances& values, const Rect& box)
{
    values.insert(values.end(), {box.left, box.bottom, box.right, box.top});
}

void add(Distances& values, PointSpan points)
{
    for (const Point point : points)
        values.insert(values.end(), {point.x, point.y});
}

void add(Distances& values, const Stroke& stroke)
{
    values.insert(values.end(), {stroke.width, stroke.beginExt, stroke.endExt});
}

template <class T>
const T& first(const cellView& view, int layer)
{
    // The cast is unchecked and the layer must not be empty: the caller names the type of the
    // shape that comes first there. `fill` keeps this true by giving the shapes that are read back
    // this way layers of their own.
    return *static_cast<const T*>(*view.shapes(layer).begin());
}

/// One of everything that holds database units, in the library "work".
void fill(cellView& top, cellView& leaf, int metal, int cut)
{
    techFile& tech = *top.lib()->tech();
    Layer& rules = tech.editLayer(metal);
    // The values differ from one another, so a field that is mixed up with its neighbour shows in
    // the comparison.
    std::tie(rules.width, rules.wrongWayWidth, rules.spacing, rules.pitch, rules.area) =
        std::tuple(10, 12, 11, 30, 500);
    tech.set2LayerSpacing(metal, cut, 7);
    tech.setLayerEnc(metal, cut, 3);
    tech.setLayerExt(metal, cut, 4);
    via definition("v12");
    definition.addViaLayer(metal, {-5, -6, 5, 6});
    library& lib = *top.lib();
    lib.addVia(definition);
    lib.addMPPLayer(
        "guard",
        {.width = 6, .length = 8, .space = 2, .begin = 1, .end = 3, .layer = metal, .beginOffset = 4});
    lib.createNonDefRule("wide")->layers.push_back({metal, 20, 21, 22, 23});
    lib.segParams.push_back({metal, {8, PathStyle::Explicit, 2, 3}});

    leaf.dbCreateRect({0, 0, 40, 20}, metal);
    // Two integer properties, one that names a coordinate and one that is a mere number: rescaling
    // must multiply the first and leave "count" at 7.
    leaf.dbAddProp("ORIGIN_X", 5);
    leaf.dbAddProp("count", 7);
    const Point corners[] = {{0, 0}, {10, 0}, {0, 10}};
    const Stroke stroke{4, PathStyle::Explicit, 1, 2};
    top.dbCreatePolygon(corners, 1);
    top.dbCreateLine(corners, 2);
    top.dbCreatePath(corners, 3, stroke);
    top.dbCreateHSeg({0, 5}, {20, 5}, 4, stroke);
    top.dbCreateVSeg({5, 0}, {5, 20}, 5, stroke);
    top.dbCreateEllipse({5, 6}, 7, 8, 6);
    top.dbCreateArc({5, 6}, 7, 8, 0, 90, 7);
    // An arc given by three points as well as by its radii; the points are kept and have to be
    // rescaled along with the curve.
    top.dbCreateArc({Point(10, 0), Point(7, 7), Point(0, 10)}, {0, 0}, 10, 0, 90, 10);
    top.dbCreateLabel({9, 10}, "a", R0, 0.5, db_TextAlign::Centre, 8);
    top.dbCreateViaInst("v12", {100, 0}, R0);
    top.dbCreateMPP("guard", corners);
    top.dbCreateInst(leaf.masterName(), {3, 4}, R0);
    top.dbCreateArray(leaf.masterName(), {-300, 0}, R0, 1, {2, 2, 50, 60});
    net* signal = top.dbCreateNet("a");
    top.dbCreatePort(top.dbCreatePin("a", signal, db_PinDirection::Inout), top.dbCreateRect({1, 1, 2, 2}, 9));
    subnet* node = signal->createSubNet("a:1", {11, 12});
    subnet* other = signal->createSubNet("a:2", {13, 14});
    top.dbCreateCapacitor({.name = "c1", .first = node, .second = other, .value = 1e-15, .origin = {15, 16}});
    top.dbCreateResistor({.name = "r1", .first = node, .second = other, .box = {17, 18, 19, 20}, .value = 1});
    lib.dbBindInstMasters();
}

} // namespace units

TEST_F(Library, NewUnitsRescaleAllThatItHolds)
{
    using namespace units;
    const int metal = tech().createLayer("m1", "net");
    const int cut = tech().createLayer("v1", "net");
    cellView& top = view("top");
    cellView& leaf = view("leaf");
    fill(top, leaf, metal, cut);

    // Each row looks its objects up afresh whenever it is read, so the same function serves before
    // and after the change, even if objects were moved or rebuilt.
    const struct {
        const char* what;
        int power; // of the factor by which the values grow
        std::function<void(Distances&)> read;
    } rows[] = {
        {"layer rules", 1,
         [&](Distances& v) {
             const Layer& rules = tech().layerTable(metal);
             v = {rules.width, rules.wrongWayWidth, rules.spacing, rules.pitch};
         }},
        {"layer area", 2, [&](Distances& v) { v = {tech().layerTable(metal).area}; }},
        {"rules between layers", 1,
         [&](Distances& v) {
             // Spacing was set for (metal, cut) and is read as (cut, metal), so it has to hold in
             // either order. Enclosure and extension are read in the order in which they were set.
             v = {*tech().get2LayerSpacing(cut, metal), *tech().getLayerEnc(metal, cut),
                  *tech().getLayerExt(metal, cut)};
         }},
        {"via definition", 1,
         [&](Distances& v) {
             add(v, lib().getViaByName("v12")->layers()[0].box);
             add(v, lib().getViaByName("v12")->bBox());
         }},
        {"multi-part path template", 1,
         [&](Distances& v) {
             const mppLayer& part = lib().getMPPRule("guard")->layers[0];
             v = {part.width, part.length, part.space, part.begin, part.end, part.beginOffset};
         }},
        {"non-default rule", 1,
         [&](Distances& v) {
             const nonDefRule::LayerRule& part = lib().nonDefRules()[0].layers[0];
             v = {part.width, part.diagWidth, part.spacing, part.wireExtension};
         }},
        {"wire stroke", 1, [&](Distances& v) { add(v, lib().segParams[0].stroke); }},
        {"rectangle", 1, [&](Distances& v) { add(v, first<rectangle>(leaf, metal).bBox()); }},
        {"coordinate property", 1, [&](Distances& v) { v = {*leaf.dbGetIntProp("ORIGIN_X")}; }},
        {"polygon", 1, [&](Distances& v) { add(v, first<polygon>(top, 1).points()); }},
        {"line", 1, [&](Distances& v) { add(v, first<line>(top, 2).points()); }},
        {"path", 1,
         [&](Distances& v) {
             add(v, first<path>(top, 3).points());
             add(v, first<path>(top, 3).stroke());
         }},
        {"segments", 1,
         [&](Distances& v) {
             for (const int layer : {4, 5}) {
                 add(v, first<path>(top, layer).points());
                 add(v, first<path>(top, layer).stroke());
             }
         }},
        {"ellipse and arc", 1,
         [&](Distances& v) {
             for (const int layer : {6, 7}) {
                 const ellipse& curve = first<ellipse>(top, layer);
                 v.insert(v.end(), {curve.origin().x, curve.origin().y, curve.xRadius(), curve.yRadius()});
             }
         }},
        {"points of an arc", 1, [&](Distances& v) { add(v, *first<arc>(top, 10).drawnThrough()); }},
        {"label", 1, [&](Distances& v) { add(v, std::array{first<label>(top, 8).origin()}); }},
        {"via instance", 1, [&](Distances& v) { add(v, std::array{(*top.viaInsts().begin())->origin()}); }},
        {"multi-part path", 1, [&](Distances& v) { add(v, (*top.mpps().begin())->points()); }},
        {"instance and array", 1,
         [&](Distances& v) {
             for (const inst* placed : top.insts()) {
                 add(v, std::array{placed->origin()});
                 v.insert(v.end(), {placed->grid().rowPitch, placed->grid().columnPitch});
                 add(v, placed->bBox());
             }
         }},
        {"pin port", 1, [&](Distances& v) { add(v, (*top.dbFindPinByName("a")->ports().begin())->bBox()); }},
        {"parasitics", 1,
         [&](Distances& v) {
             const parasitics& network = *top.getParasitics();
             add(v, std::array{network.subNets[0].position, network.capacitors[0].origin});
             add(v, network.resistors[0].box);
         }},
        {"boxes", 1,
         [&](Distances& v) {
             add(v, top.bBox());
             add(v, leaf.bBox());
         }},
    };
    std::vector<Distances> before;
    for (const auto& row : rows)
        row.read(before.emplace_back());

    ASSERT_TRUE(lib().setDbuPerUU(3000));
    EXPECT_EQ(lib().dbuPerUU(), 3000);
    EXPECT_THAT(errors, testing::IsEmpty());
    for (size_t i = 0; i < std::size(rows); ++i) {
        // A row of zeros would equal its rescaled self and prove nothing, so each row must have
        // held some other value beforehand.
        EXPECT_TRUE(std::ranges::any_of(before[i], [](int64_t value) { return value != 0; })) << rows[i].what;
        Distances expected;
        // From 1000 to 3000 units the factor is 3: a width of 10 becomes 30, while the area of 500
        // grows by 3 * 3 to 4500.
        for (const int64_t value : before[i])
            expected.push_back(value * (rows[i].power == 2 ? 9 : 3));
        Distances after;
        rows[i].read(after);
        EXPECT_EQ(after, expected) << rows[i].what;
    }
    // A label's height is not counted in database units, so it keeps its value while its origin is
    // multiplied.
    EXPECT_EQ(first<label>(top, 8).height(), 0.5);
    EXPECT_EQ(leaf.dbGetIntProp("count"), 7);
    // The triangle's box grew from 10 to 30, so the search index must have been updated as well.
    // The spot at 29 lies in that box though outside the triangle itself, and the one at 31 lies
    // outside both.
    EXPECT_THAT(top.dbGetOverlaps({29, 29, 30, 30}, 1), ElementsAre(&first<polygon>(top, 1)));
    EXPECT_THAT(top.dbGetOverlaps({31, 0, 32, 1}, 1), testing::IsEmpty());
}

TEST_F(Library, UnitsThatCannotHoldItExactlyAreRefused)
{
    // Once a shape with nonzero coordinates is held, the new units must be a whole multiple of the
    // old: 1500 is refused although 10 * 1.5 = 15 would be exact. Without such a shape any of
    // these changes is taken. In the last case INT_MAX / 2 + 1 doubles to 2147483648, one more
    // than an `int` holds.
    const struct {
        int from, to;
        Rect held;
        bool isTaken;
        const char* error;
    } cases[] = {
        {1000, 1500, {}, true, nullptr},
        {1000, 1500, {0, 0, 0, 0}, true, nullptr},
        {1000, 2000, {0, 0, 10, 10}, true, nullptr},
        {2000, 1000, {}, true, nullptr},
        {1000,
         1500,
         {0, 0, 10, 10},
         false,
         "Library work keeps 1000 database units per user unit: what it holds cannot be rescaled exactly to "
         "1500\n"},
        {2000,
         1000,
         {0, 0, 10, 10},
         false,
         "Library work keeps 2000 database units per user unit: what it holds cannot be rescaled exactly to "
         "1000\n"},
        {1000,
         2000,
         {0, 0, 10, INT_MAX / 2 + 1},
         false,
         "Library work keeps 1000 database units per user unit: at 2000 what it holds would not fit the "
         "range "
         "of coordinates\n"},
    };
    for (const auto& c : cases) {
        // Starts each case with an empty library, so that setting the initial units cannot be
        // refused and messages of the previous case are not counted.
        db::closeLibs();
        errors.clear();
        lib().setDbuPerUU(c.from);
        // A null box stands for a library without shapes. The box {0, 0, 0, 0} is not null: it
        // does create a rectangle, with nothing in it to scale.
        if (!c.held.isNull())
            view("top").dbCreateRect(c.held, 0);
        EXPECT_EQ(lib().setDbuPerUU(c.to), c.isTaken) << c.from << " to " << c.to;
        // A refusal leaves everything as it was: the units, the length derived from them (1e-9 m
        // at 1000 units) and, checked below, the shape.
        EXPECT_EQ(lib().dbuPerUU(), c.isTaken ? c.to : c.from);
        EXPECT_DOUBLE_EQ(lib().metresPerDbu, 1e-6 / lib().dbuPerUU());
        EXPECT_EQ(errors, c.error ? test::Strings{c.error} : test::Strings{});
        if (!c.held.isNull() && !c.isTaken) {
            EXPECT_EQ(view("top").bBox(), c.held);
        }
    }
}

} // namespace
