/*
 * Runs the VURA reader through the command steps and checks exit status, messages and the
 * resulting layout. One test compares a file that was read with a layout built by hand, both
 * written out as GDS. The next feeds small faulty files and counts the shapes that survive, and
 * the last cuts and alters a good file step by step. The first and last tests share the sample
 * every_tag.vura, so a change to the sample affects both.
 */
#include "tests/support/support.h"

namespace {

using namespace cdb;
using namespace test;
using testing::HasSubstr;
using Points = std::vector<Point>;

using VuraIn = DbTest;

TEST_F(VuraIn, EveryTagComesInAndGoesOutAsGds)
{
    const Outcome outcome = runLayoutio({"read-vura", sourcePath("tests/translators/vura/every_tag.vura"),
                                         "list", "write-gds", tempPath("read.gds")});
    EXPECT_THAT(outcome, Succeeds());
    EXPECT_THAT(outcome.out, HasSubstr("default unit layout shapes=1"));
    // An unhandled tag is only reported: the same run must still succeed.
    EXPECT_THAT(outcome.err, HasSubstr("not handling 4 tag returned by vuraAPI!\n"));

    const auto layer = [](int16_t number) { return tech().getLayerNum({number, 0}, true); };
    cellView& leaf = view("leaf");
    leaf.dbCreateRect({0, 5, 10, 20}, layer(5));
    leaf.dbCreatePolygon(Points{{0, 0}, {30, 0}, {0, 40}}, layer(6));
    leaf.dbCreateRect({0, 95, 50, 105}, layer(5));
    leaf.dbCreateCircle({-100, -100}, 25, layer(7));
    leaf.dbCreateLabel({3, 4}, "a label", R0, 2.5, db_TextAlign::Centre, layer(8));
    view("top").dbCreateInst(leaf.masterName(), {1000, 0}, MY);
    for (const int x : {0, 200, 400})
        view("top").dbCreateInst(leaf.masterName(), {x, 1000}, R90);
    ASSERT_THAT(runSteps({"write-gds", tempPath("expected.gds")}), Succeeds());
    EXPECT_TRUE(sameLayout(tempPath("expected.gds"), tempPath("read.gds"), {"texts=full"}));
}

TEST_F(VuraIn, FaultsAreErrorsAndCostOnlyTheirRecords)
{
    const struct {
        const char* records;
        const char* message;
        size_t shapes;
    } cases[] = {
        {"15 a\n1 1 0 0 9 9\n", "ends before its end record", 1},
        {"15 a\n1 1 0 0 9\n1 1 0 0 9 9\n0\n", "line 3: the record with tag 1 cannot be read", 1},
        {"15 a\n2 1 0 0 99999999999 0\n0\n", "tag 2 cannot be read", 0},
        {"15 a\n1 -1 0 0 9 9\n3 1 -5 0 0 9 0\n7 1 -3 0 0\n22 1 -1 0 0 0 t\n0\n",
         "line 6: the record with tag 22", 0},
        {"15 a\n15\n1 1 0 0 9 9\n0\n", "line 4: there is no cell for this record", 0},
        {"15 a\nrubbish\n0\n", "line 3: expected a tag", 0},
        {"15 a\n11 1 1 1 0 0 0 0 a\n0\n", "Recursive placement", 0},
    };
    for (const auto& c : cases) {
        const Outcome outcome =
            runSteps({"read-vura", writeFile("bad.vura", std::string("VURA 1\n") + c.records)});
        EXPECT_THAT(outcome, ExitsWith(1));
        EXPECT_THAT(outcome.err, HasSubstr(c.message));
        // The first two cases both expect 1 shape in cell a, so shapes must not pile up from one
        // run to the next.
        EXPECT_EQ(db::getLibByName("default")->dbFindCellViewByName("a", "layout")->getNumShapes(), c.shapes)
            << c.message;
    }
    EXPECT_THAT(runSteps({"read-vura", writeFile("other", "\x01\x02")}).err, HasSubstr("is not a VURA file"));
    // Line ends of CR LF must read like plain LF, without the CR becoming part of a name or
    // number.
    EXPECT_THAT(runSteps({"read-vura", writeFile("windows.vura", "VURA 1\r\n15 a\r\n1 1 0 0 9 9\r\n0\r\n")}),
                Succeeds());

    EXPECT_THAT(runSteps({"read-vura", tempPath("missing")}), ExitsWith(1));
}

TEST_F(VuraIn, ACutFileIsAnErrorAndNoFieldCrashes)
{
    const std::string whole = readFile(sourcePath("tests/translators/vura/every_tag.vura"));
    const auto lines = cppSplit(whole, "\n");
    // Starts with an empty file and stops one line short of the whole, so losing just the last
    // line must already fail.
    for (size_t end = 0; end < lines.size(); ++end) {
        std::string cut;
        for (size_t i = 0; i < end; ++i)
            cut += std::string(lines[i]) + "\n";
        EXPECT_THAT(runSteps({"read-vura", writeFile("cut.vura", cut)}), ExitsWith(1)) << cut;
    }

    // Each field in turn becomes a value that does not fit it.
    for (size_t line = 1; line + 1 < lines.size(); ++line) {
        const auto fields = cppSplit(lines[line]);
        for (size_t field = 0; field < fields.size(); ++field) {
            // The long number is one below the smallest 32-bit integer, so it tests overflow
            // rather than sign.
            for (const char* value : {"-1", "0", "99999", "-2147483649", "x"}) {
                std::string text;
                for (size_t i = 0; i < lines.size(); ++i) {
                    // The condition on i makes this loop run for the altered line alone; the other
                    // lines are copied whole below.
                    for (size_t f = 0; i == line && f < fields.size(); ++f)
                        text += (f == field ? std::string(value) : std::string(fields[f])) + " ";
                    text += (i == line ? "" : std::string(lines[i])) + "\n";
                }
                const int status = runSteps({"read-vura", writeFile("changed.vura", text)}).status;
                // Some of the values do fit some fields, so success and a reported error are both
                // accepted, but no other status.
                EXPECT_TRUE(status == 0 || status == 1) << text;
            }
        }
    }
}

} // namespace
