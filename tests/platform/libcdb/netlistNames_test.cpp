/*
 * Checks how bus names are split into bits and how a netlist format string is filled in for an
 * instance. The second test builds a master with default properties and an instance that overrides
 * one of them, then compares whole output lines. Bus ranges matter there too, since a pin range is
 * matched bit by bit with the range of its net.
 */
#include "tests/support/support.h"

namespace {

using namespace cdb;
using namespace test;

TEST(BusBits, OnlyAngleBracketsWithAColonAreARange)
{
    // The optional third number is the step: -1:4:2 gives -1, 1 and 3, as 5 would pass the end. A
    // step of 0 counts as 1, and only the last bracket is expanded.
    const struct {
        const char* name;
        Strings bits;
    } cases[] = {
        {"a<2:0>", {"a<2>", "a<1>", "a<0>"}},
        {"a<-1:4:2>", {"a<-1>", "a<1>", "a<3>"}},
        {"a<1><0:1:0>", {"a<1><0>", "a<1><1>"}},
        {"a<32766:32767>", {"a<32766>", "a<32767>"}},
        {"a<3:3>", {"a<3>"}},
    };
    for (const auto& c : cases) {
        const BusBits bus = busbits(c.name);
        Strings bits;
        for (int i = 0; i < bus.numBits(); ++i)
            bits.push_back(bus.bitName(i));
        EXPECT_EQ(bits, c.bits);
    }
    // A name that is no range counts as one bit that bears the whole name. The last one fails
    // because 32767 is the highest index accepted.
    for (const char* name :
         {"", ">", "a<3>", "a[1:0]", "a<1:0>b", "a<1:>", "a<:1>", "a<0:1:>", "a<0:32768>"}) {
        EXPECT_FALSE(busbits(name).isRange) << name;
        EXPECT_EQ(busbits(name).bitName(0), name);
    }
}

using NlpFormat = DbTest;

TEST_F(NlpFormat, FieldsAreFilledInAndOtherTextStays)
{
    cellView& master = view("nch", "symbol");
    master.dbAddProp("l", "180n");
    master.dbAddProp("w", "9u");
    cellView& top = view("top", "schematic");
    inst& instance = *top.dbCreateInst(master.masterName(), {}, R0, 1, "M1");
    instance.dbAddProp("w", 1e-6);
    instance.dbAddProp("m", 2);
    for (const auto& [pin, net] : {std::pair{"D", "d"}, {"A[0]", "a"}, {"in<1:0>", "x<4:5>"}, {"q<1>", "y"}})
        instance.dbCreateInstPin(top.dbCreateNet(net), pin);

    // The instance's w hides the master's, and an unknown property leaves nothing. Bit in<1> gets
    // x<4> and in<0> gets x<5>, by position and not by index. An unconnected pin gets a name made
    // from instance and pin.
    const std::pair<const char*, const char*> cases[] = {
        {"[@instName] [|D:%] [|A[0]] [@cellName]", "M1 d a nch"},
        {"w=[@w] l=[@l] m=[@m][@none]", "w=1e-06 l=180n m=2"},
        {"[|in<1:0>:0] [|q<1:0>] [|S:0]", "x<4> x<5> y unconnected_M1_q<0> unconnected_M1_S"},
        {"$[rm] [|D [", "$[rm] [|D ["},
        {"", ""},
    };
    for (const auto& [format, line] : cases)
        EXPECT_EQ(parseNLPFormatString(instance, format), line);
}

} // namespace
