#include "tests/support/support.h"

namespace {

using namespace cdb;
using namespace test;
using testing::ElementsAre;

using Library = DbTest;

TEST_F(Library, InstancesFollowTheirMasterThroughItsLife)
{
    const inst* instance = view("top").dbCreateInst({"cells", "leaf", "layout"}, {}, R0);
    EXPECT_EQ(instance->getMaster(), nullptr);

    library* cells = db::createLib("cells");
    cellView* leaf = cells->dbOpenCellView("leaf", "layout", 'w');
    leaf->dbCreateNet("n");
    EXPECT_EQ(instance->getMaster(), leaf);
    EXPECT_EQ(cells->dbOpenCellView("leaf", "layout", 'w'), instance->getMaster());
    EXPECT_EQ(leaf->getNumNets(), 0U);

    cells->libName("renamed");
    EXPECT_TRUE(cells->dbDeleteCellView("leaf", "layout"));
    EXPECT_EQ(instance->getMaster(), nullptr);
    EXPECT_EQ(cells->dbOpenCellView("leaf", "layout", 'r'), nullptr);
    EXPECT_TRUE(cells->cells().empty());

    leaf = cells->dbOpenCellView("leaf", "layout", 'a');
    EXPECT_EQ(instance->getMaster(), leaf);
    delete cells;
    EXPECT_EQ(instance->getMaster(), nullptr);
    EXPECT_EQ(db::m_libs->count(), 1);
}

TEST_F(Library, BoxesAreWorkedOutBottomUpAtAnyDepth)
{
    constexpr int depth = 100'000;
    for (int i = 0; i < depth; ++i)
        view(std::to_string(i)).dbCreateInst({"work", std::to_string(i + 1), "layout"}, {1, 0}, R0);
    view(std::to_string(depth)).dbCreateRect({0, 0, 5, 5}, 0);
    lib().dbBindInstMasters();
    EXPECT_EQ(view("0").bBox(), Rect(depth, 0, depth + 5, 5));
}

TEST_F(Library, LayersAreIssuedInOrderUntilNoneIsLeft)
{
    EXPECT_EQ(tech().getLayerNum("m1", "drawing"), -1);
    EXPECT_EQ(tech().createLayer("text", "drawing"), 0);
    EXPECT_EQ(tech().createLayer("pin", "drawing"), Layer::Pins);
    EXPECT_EQ(tech().getLayerNum({68, 20}, false), -1);
    EXPECT_EQ(tech().getLayerNum({68, 20}, true), 1);

    for (const GdsPair pair : {GdsPair{5, 0}, {68, 20}, {5, 0}})
        tech().addLayerGDSPair(0, pair);
    EXPECT_EQ(tech().getLayerGDSPair(0).size(), 2U);
    EXPECT_EQ(tech().getLayerNum({68, 20}, true), 1);

    for (const int unused : {-1, 2, Layer::Count}) {
        tech().editLayer(unused).type = lyrType::Cut;
        EXPECT_EQ(tech().getLayerType(unused), lyrType::Other);
        EXPECT_FALSE(tech().layerTable(unused).defined);
    }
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
    definition.addViaLayer(cut, {-5, -5, 5, 5});
    definition.addViaLayer(upper, {-9, -9, 9, 9});
    definition.addViaLayer(lower, {-5, -8, 5, 8});

    const via* held = lib().addVia(definition);
    EXPECT_EQ(held->getFirstLayer(), lower);
    EXPECT_EQ(held->getLastLayer(), upper);
    EXPECT_EQ(held->getOtherViaLayer(tech().createLayer("m2", "nt1")), lower);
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
    const Rect beyond(140, -1, 141, 1);
    EXPECT_THAT(view("top").dbGetOverlaps(beyond, Layer::ViaInstances), testing::IsEmpty());

    via large("v");
    large.addViaLayer(metal, {-50, -5, 50, 5});
    lib().addVia(large, true);
    EXPECT_THAT(view("top").dbGetOverlaps(beyond, Layer::ViaInstances), testing::ElementsAre(placed));
    lib().getViaByName("v")->addViaLayer(metal, {-5, -80, 5, 80});
    EXPECT_THAT(view("top").dbGetOverlaps({99, 70, 101, 71}, Layer::ViaInstances),
                testing::ElementsAre(placed));
}

TEST(ObjList, SortsLongSortedInputAndKeepsItsEnds)
{
    std::vector<int> values(200'000);
    dbObjList<int> list;
    for (int& value : values) {
        value = list.count();
        list.push(&value);
    }
    list.append(nullptr);
    for (int pass = 0; pass < 2; ++pass)
        list.sort([](int* a, int* b) { return *a < *b; });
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

} // namespace
