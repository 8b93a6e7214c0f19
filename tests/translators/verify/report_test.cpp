/*
 * Feeds short report texts to io_CalibreIn and io_HercIn and checks the markers and errors they
 * produce. expectAll writes each text to a file, has the reader parse it into the view top, and
 * compares what markers reads back with the expected strings. Many texts are damaged on purpose: a
 * bad result must be left out and reported, while the results around it are still drawn. The
 * remaining tests run the command steps on files that cannot be used and on sample reports.
 */
#include "tests/support/support.h"
#include "translators/verify/io_CalibreIn.h"
#include "translators/verify/io_HercIn.h"

namespace {

using test::Strings;
using testing::HasSubstr;

class Report : public test::DbTest {
protected:
    // Rows that leave out errors expect none, since expectAll compares the list for every row.
    struct Case {
        std::string text;
        Strings markers;
        Strings errors = {};
    };

    /// Each marker as its kind, its points and its reason.
    static Strings markers(const char* cell = "top")
    {
        Strings found;
        for (const cdb::shape* marker : view(cell).shapes(cdb::Layer::Markers)) {
            // Whatever is not a path is cast to a polygon without a check, so the readers may
            // write only these two kinds to the marker layer.
            const bool isPath = marker->kind() == cdb::ObjKind::Path;
            std::string& text = found.emplace_back(isPath ? "path" : "polygon");
            // Both branches must give an Outline by value, which is why the points of the path are
            // wrapped in one.
            const cdb::Outline outline = isPath
                                             ? cdb::Outline(static_cast<const cdb::path*>(marker)->points())
                                             : static_cast<const cdb::polygon*>(marker)->points();
            for (const cdb::Point point : outline)
                text += cppFormat(" %d,%d", point.x, point.y);
            text += cppFormat(": %s", marker->dbGetStringProp("drcWhy"));
        }
        return found;
    }

    template <class Reader>
    void expectAll(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            // The view and the error list carry over from row to row, so both are emptied or a row
            // would see the results of the one before.
            view("top").clear();
            errors.clear();
            // The file name is a temporary string that lives until the end of this statement.
            // Construction and parse must therefore stay in one statement, or the pointer would
            // dangle. The cell must be top, where markers looks by default.
            Reader(writeFile("report", c.text).c_str(), "work", "top", "layout").parse();
            EXPECT_EQ(markers(), c.markers) << c.text;
            EXPECT_EQ(errors, c.errors) << c.text;
        }
    }
};

// The third number of a count line says how many lines of text follow; they become the reason.
// After p comes a number of points, and after e a number of edges. An edge is drawn as a path
// through the four corners of its box: 1 2 3 4 gives 1,2 3,2 3,4 1,4.
TEST_F(Report, CalibreResults)
{
    // 400 digits are beyond the largest double, about 1.8e308, so the number must be reported as
    // out of range.
    const std::string hugeInteger(400, '9');
    // The placement 0 1 -1 0 with offset 16777217, 200 takes the point 10, 5 to x = 16777217 - 5
    // and y = 10 + 200. That offset is one more than a float can count to without gaps, so the
    // sums need more precision. Counts too large for 64 bits are cut to 9223372036854775807, and
    // reading must stop at the end of the file instead of reserving room for them. A header with
    // another cell or another precision is accepted, but not with both.
    expectAll<io_CalibreIn>({
        {"top 1000\nM1.W\n2 2 2 Jan 1\nrule A\nmin width\np 1 3\n0 0\n9 0\n0 9\ne 2 2\n0 0 10 0\n1 2 3 4\n",
         {"polygon 0,0 9,0 0,9: rule A\nmin width\n", "path 0,0 10,0 10,0 0,0: rule A\nmin width\n",
          "path 1,2 3,2 3,4 1,4: rule A\nmin width\n"}},
        // A placement persists, and so does the text for a check without a count line.
        {"top 1000\r\nA\r\n1 1 0\r\np 1 1\r\nCN sub c 0 1 -1 0 16777217 200\r\n10 5\r\nB\r\ne 1 0\r\nE 2 "
         "1\r\n1 0",
         {"polygon 16777212,210: A", "polygon 16777217,201: A"}},
        // A result that is not read whole draws nothing.
        {"top\nA\n1 1 0\np 1 3 \n 1 2\n3\n4 x\ne 2 1\n1 2 3\np 3 1\n5 6\n",
         {"polygon 5,6: A"},
         {"Expecting 2 coordinates for line 3\n",
          "Result of line 4 left out: 2 of its 3 coordinate lines could be read\n",
          "Expecting 4 coordinates for line 1 2 3\n",
          "Result of line 8 left out: 0 of its 1 coordinate lines could be read\n"}},
        {"top 1000\nA\n1 1 0\np 1 99999999999999999999\n1 2\n",
         {},
         {"Result of line 4 left out: 1 of its 9223372036854775807 coordinate lines could be read\n"}},
        {"top 1000\nA\n1 1 0\np 2 999999999999999999999\n5 5\n",
         {},
         {"Result of line 4 left out: 1 of its 9223372036854775807 coordinate lines could be read\n"}},
        {"top 1000\nA\n1 1 0\np 1 4\n0 0\n9 0\nnine\n",
         {},
         {"Expecting 2 coordinates for line nine\n",
          "Result of line 4 left out: 2 of its 4 coordinate lines could be read\n"}},
        {"top 1000\nA\n1 1 0\ne 1 2000000000\n",
         {},
         {"Result of line 4 left out: 0 of its 2000000000 coordinate lines could be read\n"}},
        // A coordinate that the view cannot hold leaves its result out; one that is no number counts as 0.
        {"top 1000\nA\n1 1 0\np 1 3\n0 0\n1000000000000 0\n0 9\np 2 1\nnan 5\ne 3 1\n0 0 inf 1\n"
         "p 4 1\n1e12 0\np 5 1\n1.5 x\n",
         {"polygon 0,0: A"},
         {"Coordinates out of range for line 1000000000000 0\n",
          "Result of line 4 left out: 2 of its 3 coordinate lines could be read\n",
          "Coordinates out of range for line nan 5\n",
          "Result of line 8 left out: 0 of its 1 coordinate lines could be read\n",
          "Coordinates out of range for line 0 0 inf 1\n",
          "Result of line 10 left out: 0 of its 1 coordinate lines could be read\n",
          "Coordinates out of range for line 1e12 0\n",
          "Result of line 12 left out: 0 of its 1 coordinate lines could be read\n"}},
        // A number beyond what a double holds is no 0.
        {"top 1000\nA\n1 1 0\np 1 2\n1e400 0\n0 " + hugeInteger + "\n",
         {},
         {"Coordinates out of range for line 1e400 0\n",
          "Coordinates out of range for line 0 " + hugeInteger + "\n",
          "Result of line 4 left out: 0 of its 2 coordinate lines could be read\n"}},
        {"top 1000\nA\n1 1 2147483647\ntext\np 1 1\n1 2\n",
         {},
         {"Result of line 3 left out: 3 of its 2147483647 text lines could be read\n"}},
        {"top 1000\nA\n1 1 0\np 1 1\nCN sub c 1 0\n3 4\n",
         {"polygon 3,4: A"},
         {"Expecting a cell name, a flag and 6 numbers after CN for line CN sub c 1 0\n"}},
        {"other 1000\nA\n1 1 0\np 1 1\n1 2\n", {"polygon 1,2: A"}},
        {"top 100\nA\n1 1 0\np 1 1\n1 2\n", {"polygon 1,2: A"}},
        {"other 100\nA\n1 1 0\np 1 1\n1 2\n", {}},
        {"", {}, {"Calibre cell name not found! Aborting.\n"}},
    });
}

TEST_F(Report, ErrorTables)
{
    // Coordinates in these tables are in user units, so at 100 units each 1.5 becomes 150.
    lib().setDbuPerUU(100);
    const std::string hugeInteger(400, '9');
    // The line after a Structure heading is skipped, whatever it holds. A row without a name still
    // counts, a blank line ends the table, so the row at 7, 7 draws nothing, and text after it
    // becomes the reason for the next table. The x in the SUB row reads as 0. In the second text
    // the row at the end is still drawn after eight bad ones, with an empty reason.
    expectAll<io_HercIn>({
        {"Library name: comment\n#####--- ERR_WIDTH comment\n\tCOMMENT = \"too thin\"\n"
         "Structure     ( lower left x, y )\nskipped (9, 9) (9, 9)\nTOP (1.5, 2.0) (3.0, 4.5)\n  (0, 0) (1, "
         "1)\n"
         "  \nTOP (7, 7) (8, 8)\n  a comment\n  structure     x\n---\n  SUB (1, x) (2, 2)",
         {"polygon 150,200 300,200 300,450 150,450: too thin", "polygon 0,0 100,0 100,100 0,100: too thin",
          "polygon 100,0 200,0 200,200 100,200:   a comment"}},
        {"Structure     \n---\nTOP (1, 2) (3\nTOP 0 0 1 1e30\nTOP nan 0 1 1\nTOP 0 0 -inf 1\nTOP 1e10 0 1 1\n"
         "TOP (3.0, 1e400) (4, 5)\nTOP 0 +1e400 1 1\nTOP 0 0 1 " +
             hugeInteger + "\nTOP 1 1 2 2\n",
         {"polygon 100,100 200,100 200,200 100,200: "},
         {"Expecting 4 coordinates for line TOP (1, 2) (3\n",
          "Coordinates out of range for line TOP 0 0 1 1e30\n",
          "Coordinates out of range for line TOP nan 0 1 1\n",
          "Coordinates out of range for line TOP 0 0 -inf 1\n",
          "Coordinates out of range for line TOP 1e10 0 1 1\n",
          "Coordinates out of range for line TOP (3.0, 1e400) (4, 5)\n",
          "Coordinates out of range for line TOP 0 +1e400 1 1\n",
          "Coordinates out of range for line TOP 0 0 1 " + hugeInteger + "\n"}},
    });
}

TEST_F(Report, WhatCannotBeOpenedIsReported)
{
    const std::string file = writeFile("report", "other 100\n");
    // An unknown library, like the empty cell name below, is refused by the constructor, before
    // parse is called.
    EXPECT_THROW(io_HercIn(file.c_str(), "none", "top", "layout"), std::runtime_error);
    EXPECT_THROW(io_CalibreIn(file.c_str(), lib().libName(), "", "layout"), std::runtime_error);
    EXPECT_THAT(test::runSteps({"read-herc", tempPath("none"), "--cell", "top"}).err,
                HasSubstr("Can't open file "));
    // The same file suits one reader and not the other: without a table read-herc has nothing to
    // draw and succeeds, but read-calibre fails.
    EXPECT_THAT(test::runSteps({"read-herc", file, "--cell", "top"}), test::Succeeds());
    EXPECT_THAT(test::runSteps({"read-calibre", file}), test::ExitsWith(1));
}

TEST_F(Report, CalibreSamples)
{
    REQUIRE_SAMPLES();
    lib().setDbuPerUU(100);
    // The second report yields no markers, and its step must succeed all the same.
    for (const auto& [cell, count] : {std::pair("caravan_core", 58U), {"spare_logic_block", 0U}}) {
        const std::string file = test::sample(cppFormat("calibre/%s.drc.rdb", cell));
        // Passing the cell name puts the markers into the cell of that name, where the next line
        // counts them.
        EXPECT_THAT(test::runSteps({"read-calibre", file, "--cell", cell}), test::Succeeds());
        EXPECT_EQ(markers(cell).size(), count);
    }
}

} // namespace
