/*
 * Checks how nets, pins, instance terminals and shapes of a cell view stay linked when they are
 * created twice, merged, deleted or cleared. A terminal is listed both by its net and by its
 * instance, so the tests change one side and read the other. The shape test covers shapes made
 * before and after the view had its first net.
 */
#include "tests/support/support.h"

namespace {

using namespace cdb;
using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;

struct Net : DbTest {
    // Members are initialised in the order of declaration, so the view has to come before the nets
    // and the instance made in it.
    cellView& top = view("top");
    net* a = top.dbCreateNet("a");
    net* b = top.dbCreateNet("b");
    inst* gate = top.dbCreateInst({"work", "missing", "layout"}, {}, R0, 1, "u1");
};

TEST_F(Net, CreatingAgainReturnsWhatExistsAndConnectingAgainMoves)
{
    pin* in = top.dbCreatePin("in", a, db_PinDirection::Input);
    EXPECT_EQ(top.dbCreateNet("a"), a);
    // The existing pin wins over the new arguments: it stays on net a and stays an input.
    EXPECT_EQ(top.dbCreatePin("in", b, db_PinDirection::Output), in);
    EXPECT_EQ(in->getNet(), a);
    EXPECT_STREQ(in->getDirStr(), "INPUT");

    instPin* terminal = a->dbCreateInstPin("u1", "A");
    a->dbCreateInstPin("u1", "B");
    // Connecting from the instance's side finds the same terminal and moves it from a to b; the
    // instance still lists it first.
    EXPECT_EQ(gate->dbCreateInstPin(b, "A"), terminal);
    EXPECT_THAT(namesOf(a->instPins()), ElementsAre("B"));
    EXPECT_THAT(namesOf(gate->instPins()), ElementsAre("A", "B"));
    // A net deletes only a terminal that is connected to it, and A now belongs to b.
    EXPECT_FALSE(a->dbDeleteInstPin("u1", "A"));
    EXPECT_TRUE(b->dbDeleteInstPin("u1", "A"));
    EXPECT_EQ(b->getNumInstPins(), 0U);
    EXPECT_EQ(a->dbCreateInstPin("nobody", "A"), nullptr);
}

TEST_F(Net, MergingMovesEverythingAndDeletingLeavesNoTrace)
{
    pin* out = top.dbCreatePin("out", b, db_PinDirection::Output);
    shape* port = top.dbCreateRect({0, 0, 1, 1}, 0);
    top.dbCreatePort(out, port);
    instPin* terminal = b->dbCreateInstPin("u1", "Y");

    // The first net survives and takes over the pin, the terminal and the port shape of the
    // second.
    top.mergeNets(a, b);
    EXPECT_THAT(namesOf(top.nets()), ElementsAre("a"));
    EXPECT_TRUE(out->getNet() == a && terminal->getNet() == a && port->getNet() == a);
    EXPECT_THAT(a->shapes().snapshot(), ElementsAre(port));

    // Deleting the net takes its pin and terminals with it, but the port shape lives on without a
    // net.
    top.dbDeleteObj(a);
    EXPECT_EQ(top.dbFindPinByName("out"), nullptr);
    EXPECT_EQ(port->getNet(), nullptr);
    EXPECT_THAT(namesOf(gate->instPins()), IsEmpty());

    net* again = top.dbCreateNet("a");
    again->dbCreateInstPin("u1", "Y");
    // The same link is now cut from the other end: the net must forget the terminal of a deleted
    // instance.
    top.dbDeleteObj(gate);
    EXPECT_THAT(namesOf(again->instPins()), IsEmpty());
}

TEST_F(DbTest, ShapesKeepNetsAndPropertiesMadeBeforeOrAfterTheViewHadNetsUntilItIsCleared)
{
    cellView& bare = view("bare");
    const std::array outline{Point(0, 0), Point(9, 0), Point(9, 9), Point(0, 9)};
    polygon* early = bare.dbCreatePolygon(outline, 0);
    net* first = bare.dbCreateNet("first");
    net* second = bare.dbCreateNet("second");
    rectangle* late = bare.dbCreateRect({0, 0, 1, 1}, 0);
    for (shape* each : std::initializer_list<shape*>{early, late}) {
        each->setNet(first);
        each->dbAddProp("kept", 1);
    }
    EXPECT_TRUE(early->getNet() == first && late->getNet() == first);

    bare.mergeNets(second, first);
    EXPECT_TRUE(early->getNet() == second && late->getNet() == second);
    const Point hole[] = {{3, 3}, {6, 3}, {6, 6}, {3, 6}};
    polygon* cut = bare.dbCreateHole(std::array{PointSpan(hole)}, *early);
    EXPECT_EQ(cut->getNet(), second);
    EXPECT_EQ(cut->dbGetIntProp("kept"), 1);
    // The polygon with the hole has taken the place of the early one, which the net no longer
    // lists.
    EXPECT_THAT(second->shapes().snapshot(), ElementsAre(late, cut));

    bare.clear();
    // Shapes made after the clearing must not show the net or property of earlier ones.
    for (int i = 0; i < 4; ++i) {
        const shape* made = bare.dbCreatePolygon(outline, 0);
        EXPECT_TRUE(made->getNet() == nullptr && made->dbGetPropList().empty());
    }
}

} // namespace
