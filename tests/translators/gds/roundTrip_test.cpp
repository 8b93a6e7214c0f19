// Files that are read and written again, judged by KLayout.
#include "tests/support/support.h"

#include <filesystem>

namespace test::gds {
namespace {

using cdb::Point;

struct GdsRoundTrip : DbTest {
    void expectSame(const std::string& first, const std::string& second)
    {
        m_firsts += first + "\n";
        m_seconds += second + "\n";
    }

    /// Has KLayout load the pairs so far, which it must do without a word, and compare them.
    void judge(Strings variables = {})
    {
        variables.push_back("first=" + std::exchange(m_firsts, ""));
        variables.push_back("second=" + std::exchange(m_seconds, ""));
        const Outcome outcome = runKLayout("tests/support/same_layout.py", variables);
        EXPECT_EQ(outcome.out + outcome.err, "same\n");
    }

private:
    std::string m_firsts;
    std::string m_seconds;
};

TEST_F(GdsRoundTrip, SamplesComeBackTheSamePlainAndCompressed)
{
    REQUIRE_SAMPLES();
    for (const std::string& source : samplesIn("gds")) {
        const std::string plain = outputFor(source, "gds");
        const std::string zipped = outputFor(source, "gds.gz");
        const std::string unzipped = outputFor(source, "gds");
        ASSERT_THAT(runAfresh({"read-gds", source, "write-gds", plain, "write-gds", zipped}), Succeeds());
        ASSERT_THAT(runAfresh({"read-gds", zipped, "write-gds", unzipped}), Succeeds());
        expectSame(source, plain);
        expectSame(source, zipped);
        expectSame(source, unzipped);
    }
    judge();
}

/// An outline that tells every orientation apart.
constexpr Point flag[] = {{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 30}, {0, 30}};

/// A comb: a spine and its teeth, with more vertices than a record holds.
constexpr int teeth = 2600;
std::vector<Point> comb()
{
    std::vector<Point> outline = {{0, -100}};
    for (int i = 0; i < teeth; ++i)
        outline.insert(outline.end(), {{4 * i, 0}, {4 * i, 50}, {4 * i + 2, 50}, {4 * i + 2, 0}});
    outline.push_back({4 * teeth - 2, -100});
    return outline;
}

/// Fills `top` with instances and arrays in every orientation, a wire of every end style, a polygon above
/// the vertex limit, segments and texts. When `flat` is given, the same geometry goes into it without
/// hierarchy and with every wire as its outline, for KLayout to compare with.
void buildLayout(cdb::library& lib, cdb::cellView* flat)
{
    cdb::techFile& tech = *lib.tech();
    const int leafLayer = tech.getLayerNum({1, 0}, true);
    const int wires = tech.getLayerNum({2, 0}, true);
    const int area = tech.getLayerNum({3, 7}, true);
    const int texts = tech.getLayerNum({5, 0}, true);
    cdb::cellView& leaf = *lib.dbOpenCellView("LEAF", "layout", 'w');
    leaf.dbCreatePolygon(flag, leafLayer);
    cdb::cellView& top = *lib.dbOpenCellView("TOP", "layout", 'w');

    const auto place = [&](const cdb::transform& placed) {
        std::vector<Point> outline;
        for (const Point point : flag)
            outline.push_back(placed.transformPoint(point));
        flat->dbCreatePolygon(outline, leafLayer);
    };
    for (int i = 0; i < 8; ++i) {
        const auto orient = orient_t(i);
        const double magnification = i % 3 == 2 ? 2 : 1;
        const cdb::inst* single = top.dbCreateInst(leaf.masterName(), {200 * i, 0}, orient, magnification);
        const cdb::Grid grid{.rows = uint16_t(1 + i % 3),
                             .columns = uint16_t(2 + i % 2),
                             .rowPitch = i & 1 ? -150 : 170,
                             .columnPitch = i & 2 ? -130 : 110};
        const cdb::inst* array =
            top.dbCreateArray(leaf.masterName(), {2000 * i, 1000}, orient, magnification, grid);
        if (!flat)
            continue;
        place(single->getTransform());
        for (int row = 0; row < grid.rows; ++row) {
            for (int column = 0; column < grid.columns; ++column)
                place(array->getTransform(row, column));
        }
    }

    using cdb::PathStyle;
    const cdb::Stroke strokes[] = {
        {20, PathStyle::Flush},          {20, PathStyle::HalfWidth},        {22, PathStyle::HalfWidth, 5, 7},
        {20, PathStyle::Explicit, 3, 9}, {20, PathStyle::Diagonal, 14, 14}, {20, PathStyle::Explicit, 0, 0},
    };
    for (size_t i = 0; i < std::size(strokes); ++i) {
        const int y = 3000 + 200 * int(i);
        const Point centreLine[] = {{0, y}, {300, y}, {300, y + 100}, {500, y + 150}};
        const cdb::path* wire = top.dbCreatePath(centreLine, wires, strokes[i]);
        if (flat)
            flat->dbCreatePolygon(wire->createPolygon(), wires);
    }
    // KLayout draws round ends with its own circle, so the flat layout keeps that wire as a wire.
    const Point roundLine[] = {{0, 4400}, {300, 4400}, {300, 4500}, {500, 4550}};
    const cdb::Stroke round{20, PathStyle::Round};
    top.dbCreatePath(roundLine, wires, round);
    if (flat)
        flat->dbCreatePath(roundLine, wires, round);
    // Segments are written as paths of two points, and a straight wire of many points is split.
    const cdb::shape* segment = top.dbCreateHSeg({0, 5000}, {400, 5000}, wires, {30, PathStyle::HalfWidth});
    std::vector<Point> longLine;
    for (int step = 0; step < 4600; ++step)
        longLine.insert(longLine.end(), {{3 * step, 5500 + 3 * step}, {3 * step + 3, 5500 + 3 * step}});
    const cdb::path* longWire = top.dbCreatePath(longLine, wires, {4, PathStyle::Explicit, 2, 1});
    if (flat) {
        flat->dbCreateRect(segment->bBox(), wires);
        flat->dbCreatePolygon(longWire->createPolygon(), wires);
    }

    top.dbCreatePolygon(comb(), area);
    if (flat) {
        flat->dbCreateRect({0, -100, 4 * teeth - 2, 0}, area);
        for (int i = 0; i < teeth; ++i)
            flat->dbCreateRect({4 * i, 0, 4 * i + 2, 50}, area);
    }

    for (int i = 0; i < 8; ++i) {
        const std::string name = "T" + std::to_string(i);
        top.dbCreateLabel({100 * i, -500}, name, orient_t(i), 1, db_TextAlign(i), texts);
        if (flat)
            flat->dbCreateLabel({100 * i, -500}, name, R0, 1, db_TextAlign::LeftTop, texts);
    }
    lib.dbBindInstMasters();
}

TEST_F(GdsRoundTrip, ALayoutOfEveryKindIsWhatKLayoutSees)
{
    buildLayout(lib(), nullptr);
    cdb::library& expected = *db::createLib("expected");
    buildLayout(expected, expected.dbOpenCellView("FLAT", "layout", 'w'));

    const std::string built = tempPath("built.gds");
    const std::string flat = tempPath("flat.gds");
    ASSERT_THAT(
        runSteps({"write-gds", built, "write-gds", tempPath("unsplit.gds"), "--max-vertices", "20000"}),
        Succeeds());
    ASSERT_THAT(runSteps({"library", "expected", "write-gds", flat, "--cells", "FLAT", "--cell-map",
                          "expected/FLAT/layout=TOP"}),
                Succeeds());
    // KLayout's reading of the hierarchy and the wires is the database's. It notes that records of more than
    // 32 KiB, which the long wire needs, are read as unsigned lengths, as they are meant.
    EXPECT_TRUE(sameLayout(built, flat, {"top=TOP"}));

    std::string copies;
    for (const char* copy : {"copy.gds", "copy.gds.gz"}) {
        ASSERT_THAT(runAfresh({"read-gds", built, "write-gds", tempPath(copy)}), Succeeds());
        copies += tempPath(copy) + "\n";
    }
    EXPECT_TRUE(sameLayout(built + "\n" + built, copies, {"texts=full"}));
}

} // namespace
} // namespace test::gds
