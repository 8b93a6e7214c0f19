// The operations and the compare on real layouts.
#include "tests/support/support.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

namespace {

using test::Strings;

// Most tests take KLayout's verdict as the reference; the round trip and the trapezoid test need
// none, since there a layout is compared with itself in another form. Libraries stay open after a
// run, so tests with several runs close them in between.
class Samples : public test::DbTest {
protected:
    // `top` names a cell, `first` and `second` are layer/datatype pairs. `slack` goes to the
    // KLayout script alone: 0 where the results must be exact, 1 where curves are rounded.
    struct Operands {
        const char *file, *top, *first, *second;
        /// In nanometres, the database unit of the samples.
        int size, slack;
    };

    /// `before` are steps to run after the file is read.
    void expectOperationsAsInKLayout(const Operands& c, const Strings& before = {})
    {
        // A row's position decides the layer of its results, 1000 plus the index. The script is
        // told nothing about which operation lies where, so the order here and the one it expects
        // must change together.
        const struct {
            const char* name;
            bool readsTwoLayers = true, sizes = false;
        } operations[] = {
            {"and"},           {"or"},          {"merge", false},      {"not"},
            {"invert", false}, {"xor"},         {"size", false, true}, {"over-under", false, true},
            {"touching"},      {"overlapping"}, {"abutting"}};
        // The position here becomes the datatype, so eleven operations in three variants fill 33
        // layers of one cell.
        const char* variants[] = {"--no-hierarchical", "--hierarchical", "--trapezoids"};

        // Everything goes into one run, so the layout is read once and the steps in `before` can
        // add layers that the operations then read.
        Strings steps = {"read-gds", test::sample(c.file)};
        steps.insert(steps.end(), before.begin(), before.end());
        for (const auto& operation : operations) {
            for (const char*& variant : variants) {
                // Both indices come from the addresses of the loop variables, so both loops must
                // bind by reference; a copy would have an address outside the table. "xor" is row
                // 5 and "--trapezoids" entry 2, which gives 1005/2.
                const std::string out =
                    cppFormat("%td/%td", 1000 + (&operation - operations), &variant - variants);
                steps.insert(steps.end(), {"boolean", operation.name, "--cell", c.top, "--layer", c.first,
                                           variant, "--out-cell", "RESULT", "--out", out});
                if (operation.readsTwoLayers)
                    steps.insert(steps.end(), {"--layer2", c.second});
                // The exponent turns nanometres into microns without any floating-point
                // formatting: 95 becomes "95e-3", which is 0.095.
                if (operation.sizes)
                    steps.insert(steps.end(), {"--size", cppFormat("%de-3", c.size)});
            }
        }
        const std::string file = tempPath("results.gds");
        steps.insert(steps.end(), {"write-gds", file});
        // A failed assertion leaves this helper but not the test that called it, so a test with
        // two calls still makes the second.
        ASSERT_THAT(test::runSteps(steps), test::Succeeds());

        // The script works from the written file and gets the size in whole nanometres, unlike the
        // boolean steps.
        const test::Outcome verdict = test::runKLayout(
            "tests/translators/verify/check_booleans.py",
            {"file=" + file, cppFormat("top=%s", c.top), cppFormat("first=%s", c.first),
             cppFormat("second=%s", c.second), cppFormat("size=%d", c.size), cppFormat("slack=%d", c.slack)});
        // Just the end is compared, so lines printed before the verdict do no harm.
        EXPECT_THAT(verdict.out, testing::EndsWith("same\n")) << verdict;
    }
};

TEST_F(Samples, OperationsOnARoutedBlockAreExact)
{
    REQUIRE_SAMPLES();
    expectOperationsAsInKLayout({"gds/scanchain.gds", "scanchain", "68/20", "69/20", 95, 0});
}

TEST_F(Samples, AnEmptyLayerIsTheEmptySetAsInKLayout)
{
    REQUIRE_SAMPLES();
    // A layer that a result made, and that holds no shape.
    const Strings empty = {"boolean", "size", "--cell", "scanchain", "--layer",    "68/20",
                           "--size",  "-1",   "--out",  "250/7",     "--out-cell", "SCRATCH"};
    // Shrinking by a whole micron leaves nothing on 250/7. The empty layer is tried as the second
    // operand and then as the first, because "not" depends on the order: a layer minus nothing is
    // itself, nothing minus a layer is empty.
    expectOperationsAsInKLayout({"gds/scanchain.gds", "scanchain", "68/20", "250/7", 95, 0}, empty);
    // The next call reads the same file and fills the same RESULT cell, so the results of the
    // first call have to go.
    db::closeLibs();
    expectOperationsAsInKLayout({"gds/scanchain.gds", "scanchain", "250/7", "68/20", 95, 0}, empty);
}

TEST_F(Samples, OperationsOnCurvesDifferByRoundingOnly)
{
    REQUIRE_SAMPLES();
    // A slack of one nanometre allows for corners on slanted edges that fall between grid points
    // and may be rounded either way.
    expectOperationsAsInKLayout({"gds/MZI1_round_path.GDS", "MZI1", "1/0", "68/0", 20, 1});
}

TEST_F(Samples, ALayoutMatchesItsRoundTrip)
{
    REQUIRE_SAMPLES();
    // The first element names its type and the braces of the second are converted to it; with
    // plain braces alone the list would have no type to deduce.
    for (const auto& [file, top] :
         {std::pair("gds/scan_controller.gds", "scan_controller"), {"gds/RingResonator.gds", "Ring"}}) {
        db::closeLibs();
        const std::string copy = tempPath("copy.gds");
        // The copy is read into view "b" of the cell that already has the original as "layout", so
        // both sit in one library.
        const std::string a = cppFormat("work/%s/layout", top), b = cppFormat("work/%s/b", top);
        // The two compares differ in "--flat" alone and print a line each, hence two lines in the
        // expected output.
        const test::Outcome outcome =
            test::runSteps({"read-gds", test::sample(file), "write-gds", copy, "read-gds", copy, "--view",
                            "b", "compare", a, b, "compare", a, b, "--flat"});
        EXPECT_EQ(outcome.out, "differences=0\ndifferences=0\n") << outcome;
    }
}

TEST_F(Samples, BothModesMarkWhatKLayoutFindsBetweenALayoutAndAChangedCopy)
{
    REQUIRE_SAMPLES();
    // The script has two uses: with "file=" and "seed=" it writes a layout and a changed copy,
    // with "markers=" it judges the markers that the compare left.
    const char* script = "tests/translators/verify/planted_differences.py";
    const std::string first = tempPath("first.gds"), second = tempPath("second.gds");
    const std::string markers = tempPath("markers.gds");
    for (const auto& [file, top, seed] : {std::tuple("gds/scanchain.gds", "scanchain", "1"),
                                          {"gds/RingResonator.gds", "Ring", "8"},
                                          {"gds/MZI1_round_path.GDS", "MZI1", "7"}}) {
        ASSERT_THAT(
            test::runKLayout(script, {cppFormat("file=%s", test::sample(file).c_str()), "first=" + first,
                                      "second=" + second, cppFormat("seed=%s", seed)}),
            test::Succeeds());
        for (const test::Strings& mode :
             {test::Strings{"--flat"}, {"--threads", "1"}, {"--tile-width", "2"}}) {
            // Without this the next mode would meet the views of the previous one, which already
            // carry markers.
            db::closeLibs();
            // The compare is meant to find differences, and "--keep-going" lets the markers be
            // written even if that counts as a failed step.
            test::Strings steps = {"--keep-going",
                                   "read-gds",
                                   first,
                                   "--view",
                                   "a",
                                   "read-gds",
                                   second,
                                   "--view",
                                   "b",
                                   "compare",
                                   cppFormat("work/%s/a", top),
                                   cppFormat("work/%s/b", top),
                                   "--out",
                                   "99/0"};
            steps.insert(steps.end(), mode.begin(), mode.end());
            steps.insert(steps.end(), {"write-gds", markers, "--views", "a"});
            const test::Outcome compared = test::runSteps(steps);
            // The planted changes must be found, so 0 is refused, and so is -1, which cannot be a
            // count. The run goes on after a failure here, so the script's verdict is reported as
            // well.
            EXPECT_THAT(compared.out, testing::Not(testing::AnyOf("differences=0\n", "differences=-1\n")))
                << compared;
            const test::Outcome verdict =
                test::runKLayout(script, {"first=" + first, "second=" + second, "markers=" + markers});
            EXPECT_EQ(verdict.out, "same\n") << file << " " << mode.back() << ": " << verdict;
        }
    }
}

/// The stream pairs of the layers that `file` brings, in the order in which it brings them.
std::vector<cdb::GdsPair> pairsIn(const std::string& file)
{
    // Layers left from an earlier read would show up in the list or change its order.
    db::closeLibs();
    std::istringstream lines(test::runSteps({"read-gds", file, "list", "--layers"}).out);
    std::vector<cdb::GdsPair> pairs;
    // The third word of a line is the pair and the rest of the line is dropped. Lines whose third
    // word is not two numbers with a slash, such as a heading, are passed over by the test on
    // sscanf.
    for (std::string name, purpose, pair, rest;
         lines >> name >> purpose >> pair && std::getline(lines, rest);) {
        int layer = 0, datatype = 0;
        if (std::sscanf(pair.c_str(), "%d/%d", &layer, &datatype) == 2)
            pairs.push_back({int16_t(layer), int16_t(datatype)});
    }
    db::closeLibs();
    return pairs;
}

TEST_F(Samples, TwoFilesWhoseLayersComeInOtherOrdersCompareFlatAsTiledAndAsKLayout)
{
    REQUIRE_SAMPLES();
    const char* script = "tests/translators/verify/planted_differences.py";
    const std::string first = tempPath("first.gds"), second = tempPath("second.gds");
    const std::string reordered = tempPath("reordered.gds"), markers = tempPath("markers.gds");
    ASSERT_THAT(test::runKLayout(script, {"file=" + test::sample("gds/scanchain.gds"), "first=" + first,
                                          "second=" + second, "seed=3"}),
                test::Succeeds());
    // The changed copy, written again with its layers numbered the other way round, which the writer follows
    // cell by cell.
    std::vector<cdb::GdsPair> pairs = pairsIn(second);
    std::ranges::reverse(pairs);
    // pairsIn() has left the libraries closed, so asking for the pairs in reverse, before the file
    // is read, settles their numbers in that order.
    for (const cdb::GdsPair pair : pairs)
        tech().getLayerNum(pair, true);
    ASSERT_THAT(test::runSteps({"read-gds", second, "write-gds", reordered}), test::Succeeds());
    // Guards the premise: if both files brought their layers in the same order, the rest of the
    // test would prove nothing.
    ASSERT_NE(pairsIn(reordered), pairsIn(first));

    std::set<std::string> results;
    for (const test::Strings& mode : {test::Strings{"--flat"}, {"--threads", "1"}, {"--threads", "4"}}) {
        db::closeLibs();
        // Both files hold the cell "scanchain" with a view "layout", so they are kept apart by
        // library instead of by view.
        test::Strings steps = {"--keep-going",
                               "library",
                               "A",
                               "read-gds",
                               first,
                               "library",
                               "B",
                               "read-gds",
                               reordered,
                               "compare",
                               "A/scanchain/layout",
                               "B/scanchain/layout",
                               "--out",
                               "99/0"};
        steps.insert(steps.end(), mode.begin(), mode.end());
        // Library B is current after the second read; the step back to A makes the markers come
        // from the side that is compared first.
        steps.insert(steps.end(), {"library", "A", "write-gds", markers});
        const test::Outcome compared = test::runSteps(steps);
        EXPECT_THAT(compared.out, testing::StartsWith("differences=")) << compared;
        EXPECT_THAT(compared.out, testing::Not(testing::AnyOf("differences=0\n", "differences=-1\n")))
            << compared;
        results.insert(compared.out);
        // The script gets `second` and not `reordered`, since the two should differ in the order
        // of their layers alone.
        const test::Outcome verdict =
            test::runKLayout(script, {"first=" + first, "second=" + second, "markers=" + markers});
        EXPECT_EQ(verdict.out, "same\n") << mode.back() << ": " << verdict;
    }
    // One element means that flat, one thread and four threads printed the same count.
    EXPECT_EQ(results.size(), 1U);
}

TEST_F(Samples, ALayerMatchesItsOwnTrapezoids)
{
    REQUIRE_SAMPLES();
    // The cut view holds 68/20 alone, so the compare is limited to that layer. The shapes differ
    // but cover the same area, and narrow tiles make many trapezoids cross a tile border.
    const test::Outcome outcome = test::runSteps({"read-gds",
                                                  test::sample("gds/scan_controller.gds"),
                                                  "boolean",
                                                  "merge",
                                                  "--cell",
                                                  "scan_controller",
                                                  "--layer",
                                                  "68/20",
                                                  "--out",
                                                  "68/20",
                                                  "--out-view",
                                                  "cut",
                                                  "--trapezoids",
                                                  "compare",
                                                  "work/scan_controller/layout",
                                                  "work/scan_controller/cut",
                                                  "--layer",
                                                  "68/20",
                                                  "--tile-width",
                                                  "7"});
    EXPECT_EQ(outcome.out, "differences=0\n") << outcome;
}

} // namespace
