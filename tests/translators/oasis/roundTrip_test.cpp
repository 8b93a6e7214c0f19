// Files that are read and written in the other format, judged by KLayout.
#include "tests/platform/liboasis/oasisBytes.h"
#include "tests/support/support.h"

#include <filesystem>
#include <sstream>

namespace test::oasis {
namespace {

// Collects pairs of files and has KLayout compare them in batches. `expectSame` just notes the two
// paths, so nothing is checked until `judge` runs, and the files must keep their contents until
// then.
struct OasisRoundTrip : DbTest {
    /// `isStrict` says that the second file claims strict mode, which KLayout is then to check.
    void expectSame(const std::string& first, const std::string& second, bool isStrict = false)
    {
        Pairs& pairs = m_pairs[isStrict];
        // Line n of one list belongs to line n of the other, so both must grow together.
        pairs.firsts += first + "\n";
        pairs.seconds += second + "\n";
    }

    /// Has KLayout load the pairs so far, which it must do without a word, and compare them.
    void judge(const Strings& variables = {})
    {
        for (const bool isStrict : {false, true}) {
            // The exchange empties the list, so a later call with other variables sees only the
            // pairs added since.
            Pairs pairs = std::exchange(m_pairs[isStrict], {});
            if (pairs.firsts.empty())
                continue;
            Strings all = variables;
            all.push_back("first=" + pairs.firsts);
            all.push_back("second=" + pairs.seconds);
            if (isStrict)
                all.emplace_back("strict=1");
            const Outcome outcome = runKLayout("tests/support/same_layout.py", all);
            // Output and errors are joined, so a warning from KLayout fails the test even when the
            // layouts match.
            EXPECT_EQ(outcome.out + outcome.err, "same\n") << (isStrict ? "strict" : "");
        }
    }

    // Converts the source to GDSII and pairs the two, so KLayout's own reading of the OASIS file
    // is set against what was read here.
    void expectSameAsGds(const std::string& source)
    {
        const std::string gds = outputFor(source, "gds");
        const Outcome outcome = runAfresh({"read-oasis", source, "write-gds", gds});
        // A file without a cell leaves nothing to write, and no stream is made of it.
        if (lib().cellViews().empty()) {
            EXPECT_THAT(outcome, ExitsWith(1)) << source;
            EXPECT_FALSE(std::filesystem::exists(gds)) << source;
            return;
        }
        EXPECT_THAT(outcome, Succeeds()) << source;
        expectSame(source, gds);
    }

private:
    struct Pairs {
        std::string firsts;
        std::string seconds;
    };

    // Index 0 holds the ordinary pairs, index 1 those whose second file is to be checked as
    // strict.
    Pairs m_pairs[2];
};

/// Every object of the library as a line of text, but for what OASIS does not hold.
Strings contentsOf(const cdb::library& lib)
{
    Strings lines;
    for (const cdb::cellView* view : lib.cellViews()) {
        lines.emplace_back(view->cellName());
        for (const cdb::inst* instance : view->insts()) {
            const cdb::Rect box = instance->bBox();
            lines.push_back(cppFormat("%s %s %d %g %dx%d %d %d %d %d", view->cellName(), instance->cellName(),
                                      instance->orient(), instance->magnification(), instance->grid().rows,
                                      instance->grid().columns, box.left, box.bottom, box.right, box.top));
        }
        // Layers go into the text by name, so the two libraries need not number them alike.
        for (const cdb::lpp* layer : view->getLppList()) {
            for (const cdb::shape* shape : view->shapes(layer->layer())) {
                std::string line = cppFormat("%s %s %s", view->cellName(),
                                             lib.tech()->getLayerName(shape->layer()), shape->typeName());
                // Shapes without a case of their own, such as rectangles, are compared by the
                // corners of their box. A label adds its text to them.
                std::vector<cdb::Point> points = shape->bBox().corners();
                if (shape->kind() == cdb::ObjKind::Polygon) {
                    const cdb::Outline outline = static_cast<const cdb::polygon*>(shape)->points();
                    points.assign(outline.begin(), outline.end());
                } else if (shape->kind() == cdb::ObjKind::Path) {
                    // The outline is compared, not the centre line, so a path may come back with
                    // another end style as long as it covers the same area.
                    points = static_cast<const cdb::path*>(shape)->createPolygon();
                } else if (shape->kind() == cdb::ObjKind::Label) {
                    line += static_cast<const cdb::label*>(shape)->theLabel();
                }
                for (const cdb::Point point : points)
                    line += " " + std::to_string(point.x) + "," + std::to_string(point.y);
                lines.push_back(line);
            }
        }
    }
    // The order of cells and shapes may change on the way through a file. Sorting hides that,
    // while a lost or doubled object still shows.
    std::ranges::sort(lines);
    return lines;
}

/// The samples that the collection's list marks as breaking the format on purpose.
Strings invalidSamples()
{
    Strings invalid;
    std::istringstream list(readFile(sample("SOURCES.md")));
    for (std::string line; std::getline(list, line);) {
        // Takes table rows that begin with a file under `oasis/`. The path starts at index 3,
        // after the bar, blank and backtick, and runs to the next backtick: in a row that starts
        // "| `oasis/a.oas`" that is 11 characters from 3 to 13.
        const size_t name = line.find("| `oasis/");
        if (name == 0 && line.find("| INVALID") != std::string::npos)
            invalid.push_back(sample(line.substr(3, line.find('`', 3) - 3)));
    }
    return invalid;
}

TEST_F(OasisRoundTrip, SamplesAreReadAsKLayoutReadsThem)
{
    REQUIRE_SAMPLES();
    // `stem` drops just the last extension, so `t12.1.oas` is compared as `t12.1`.
    const auto isAmong = [](const std::string& path, const Strings& stems) {
        return std::ranges::count(stems, std::filesystem::path(path).stem().string()) > 0;
    };
    const Strings invalid = invalidSamples();
    // An empty list would mean that the table no longer looks as `invalidSamples` expects.
    EXPECT_FALSE(invalid.empty());
    Strings files = samplesIn("oasis");
    std::ranges::copy(samplesIn("oasis/conformance-gpl"), std::back_inserter(files));
    Strings withCircles;
    for (const std::string& source : files) {
        if (std::ranges::count(invalid, source) > 0) {
            // A broken file must be refused with a message that says where in the file the trouble
            // is.
            const Outcome outcome = runLayoutio({"read-oasis", source});
            EXPECT_THAT(outcome, ExitsWith(1));
            EXPECT_THAT(outcome.err, testing::HasSubstr("byte offset"));
        } else if (isAmong(source, {"t12.1", "t13.1"})) {
            withCircles.push_back(source);
        } else {
            expectSameAsGds(source);
        }
    }
    // Judges the files without circles first, with no tolerance. This empties the list, so the
    // slack given below applies to the two circle samples alone.
    judge();
    for (const std::string& source : withCircles)
        expectSameAsGds(source);
    judge({"slack=2"});
}

TEST_F(OasisRoundTrip, TrapezoidsAreThoseOfKLayout)
{
    Bytes records = {CELL, "A"};
    for (int type = 0; type < 26; ++type) {
        // Types 8 to 15 are the upright ones and need more height than width, so they get 10 by 50
        // and the others 50 by 10. Each type has its own number as layer, so a wrong shape cannot
        // hide under another.
        const bool isUpright = type >= 8 && type < 16;
        records = {records, CTRAPEZOID, info(0xe3), type, 0, type, isUpright ? 10 : 50, isUpright ? 50 : 10};
    }
    // The bits of i choose the case: bit 0 the sign of the first slant, bit 1 that of the second,
    // bit 2 the orientation. For i = 5 that is an upright trapezoid on layer 35 with slants 7 and
    // -9. Layers 30 to 37 stay clear of those used above.
    for (int i = 0; i < 8; ++i)
        records = {records, TRAPEZOID, info(i & 4 ? 0xe1 : 0x61), 30 + i,
                   50,      60,        s(i & 1 ? 7 : -7),         s(i & 2 ? 9 : -9)};
    expectSameAsGds(writeFile("trapezoids.oas", file(records)));
    judge();
}

TEST_F(OasisRoundTrip, GdsSamplesStayTheSameInEveryMode)
{
    REQUIRE_SAMPLES();
    for (const std::string& source : samplesIn("gds")) {
        ASSERT_THAT(runAfresh({"read-gds", source}), Succeeds());
        // Taken once as the reference for all eight modes, before anything is written.
        const Strings contents = contentsOf(lib());
        // Three bits, one for each option: mode 5 is strict, without CBLOCKs, with cell offsets.
        for (int mode = 0; mode < 8; ++mode) {
            const std::string oasis = outputFor(source, "oas");
            const std::string back = "back" + std::to_string(mode);
            // Switching to a library of its own before reading keeps the copy apart from the
            // original it is compared with.
            ASSERT_THAT(runSteps({"write-oasis", oasis, mode & 1 ? "--strict" : "--no-strict",
                                  mode & 2 ? "--cblock" : "--no-cblock",
                                  mode & 4 ? "--cell-offsets" : "--no-cell-offsets", "library", back,
                                  "read-oasis", oasis}),
                        Succeeds());
            EXPECT_TRUE(contentsOf(*db::getLibByName(back)) == contents) << oasis;
            // `contentsOf` lists plain database units, so a changed unit would not show there and
            // is checked separately.
            EXPECT_EQ(db::getLibByName(back)->dbuPerUU(), lib().dbuPerUU());
            expectSame(source, oasis, mode & 1);
        }
    }
    // KLayout keeps notes of its own in this structure, and hides it only when it reads GDSII.
    judge({"ignore=$$$CONTEXT_INFO$$$"});
}

TEST_F(OasisRoundTrip, ViasArraysAndMappedCellsComeOutAsInGds)
{
    const int metal = tech().getLayerNum({1, 0}, true);
    const int cut = tech().getLayerNum({2, 0}, true);
    cdb::via definition("V12");
    definition.addViaLayer(metal, {-10, -2, 30, 8});
    definition.addViaLayer(cut, {0, 0, 4, 4});
    lib().addVia(definition);
    lib().addMPPLayer("ring", {.width = 20, .layer = metal});
    lib().addMPPLayer("ring", {.width = 4, .length = 4, .space = 6, .layer = cut});
    view("leaf").dbCreateRect({0, 0, 10, 30}, metal);
    view("top").dbCreateMPP("ring", std::array{cdb::Point(0, -900), cdb::Point(200, -900)});
    // Runs through the eight orientations with changing magnification, grid and direction. For i =
    // 5 the magnification is 2, the grid 3 rows by 2 columns, and the spacings are -70 and 90.
    for (int i = 0; i < 8; ++i) {
        view("top").dbCreateViaInst("V12", {100 * i, 500}, orient_t(i));
        view("top").dbCreateArray(
            view("leaf").masterName(), {1000 * i, 0}, orient_t(i), 1 + i % 3 * 0.5,
            {uint16_t(1 + i % 3), uint16_t(1 + i % 4), i & 1 ? -70 : 70, i & 2 ? -90 : 90});
    }

    for (const char* vias : {"--vias-as-cells", "--no-vias-as-cells"}) {
        for (const char* strict : {"--strict", "--no-strict"}) {
            const std::string gds = outputFor("design", "gds");
            const std::string oasis = outputFor("design", "oas");
            for (Strings step :
                 {Strings{"write-gds", gds}, Strings{"write-oasis", oasis, strict, "--cblock"}}) {
                // Both writers get the same via option and cell names, since the comparison goes
                // by cell name as well.
                step.insert(step.end(), {vias, "--cell-map", "work/leaf/layout=LEAF", "--cell-map",
                                         "work/V12/layout=VIA"});
                ASSERT_THAT(runSteps(step), Succeeds());
            }
            // Takes the OASIS file back to GDSII, which tests the reader here too. KLayout also
            // reads the OASIS file directly, so an error made alike in writing and reading would
            // still come to light.
            const std::string again = outputFor("again", "gds");
            ASSERT_THAT(runLayoutio({"read-oasis", oasis, "write-gds", again}), Succeeds());
            expectSame(gds, oasis, cppIsEqual(strict, "--strict"));
            expectSame(gds, again);
        }
    }
    judge();
}

} // namespace
} // namespace test::oasis
