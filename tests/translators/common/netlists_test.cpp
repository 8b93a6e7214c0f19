#include "tests/support/support.h"
#include "translators/common/spiceNumber.h"
#include "translators/common/switchViews.h"

namespace {

using namespace cdb;
using namespace test;
using testing::ElementsAre;

Strings cellNames(const std::vector<cellView*>& views)
{
    Strings names;
    for (const cellView* view : views)
        names.push_back(std::string(view->cellName()) + '/' + view->viewName());
    return names;
}

using SwitchViews = DbTest;

TEST_F(SwitchViews, EachCellIsListedOnceInBothOrders)
{
    const auto place = [](const char* parent, const char* child) {
        return view(parent, "schematic").dbCreateInst(view(child, "symbol").masterName(), {}, R0);
    };
    for (const char* child : {"a", "b", "ignored"})
        place("top", child);
    place("a", "b");
    place("b", "leaf");
    const inst* backToTop = place("b", "top");
    view("ignored", "symbol").dbAddProp("nlAction", "ignore");
    view("top", "schematic").dbCreateInst({"work", "missing", "symbol"}, {}, R0, 1, "lost");

    const io::SwitchViews views;
    const io::CellsBelow cells = io::cellsBelow(view("top", "schematic"), [&](inst& instance, cellView&) {
        cellView* chosen = views.switchView(instance);
        return io::ViewChoice{chosen, views.isStop(*chosen)};
    });
    EXPECT_THAT(cellNames(cells.parentsFirst), ElementsAre("a/schematic", "b/schematic", "leaf/symbol"));
    EXPECT_THAT(cellNames(cells.childrenFirst), ElementsAre("leaf/symbol", "b/schematic", "a/schematic"));
    EXPECT_EQ(cells.cycle, backToTop);
    EXPECT_THAT(errors, ElementsAre("Inst master unbound for inst lost!\n"));
}

TEST(SpiceNumber, SuffixesScaleInAnyCase)
{
    const std::pair<const char*, double> cases[] = {{"1.5K", 1500}, {"2Meg", 2e6},    {"2M", 2e-3},
                                                    {"5pF", 5e-12}, {"-1e3n", -1e-6}, {"7ohm", 7}};
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(io::spiceNumber(text).value_or(0), value) << text;
    for (const char* text : {"", "k", "nan", "1e308t"})
        EXPECT_FALSE(io::spiceNumber(text)) << text;
}

} // namespace
