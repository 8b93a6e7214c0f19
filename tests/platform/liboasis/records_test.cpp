/*
 * Feeds hand-encoded OASIS files to oaRead and compares the callbacks it makes, in their order,
 * with expected lines of text. The fixture writes the bytes to a file, reads them into a
 * Transcript and checks that the return value, the error text and the closing call agree. The copy
 * limit tests drive a Transcript themselves, because the limits have to be set before reading
 * starts. The last test goes the other way round: oaWrite makes the file, single bytes of it are
 * inspected, and the reader then has to give back the same outline.
 */
#include "liboasis/oaRead.h"
#include "liboasis/oaWrite.h"
#include "tests/platform/liboasis/oasisBytes.h"
#include "tests/support/support.h"

#include <map>
#include <numeric>
#include <sstream>

using namespace test::oasis;
using test::Strings;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

/// Writes down what arrives, a line for each call.
struct Transcript : oaRead {
    // The values follow the name, separated by single spaces in stream format. A bool therefore
    // shows as 0 or 1, and "place LEAF 0 0 1 90 0.5" is a flipped placement at the origin, turned
    // by 90 and scaled by 0.5.
    template <class... Values>
    void add(const char* what, const Values&... values)
    {
        std::ostringstream line;
        line << what;
        ((line << ' ' << values), ...);
        lines.push_back(line.str());
    }

    // Static, so that the writer test can format its own outline without a reader and compare the
    // two texts.
    static std::string points(size_t count, const int32_t* xs, const int32_t* ys)
    {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += cppFormat("(%d,%d)", xs[i], ys[i]);
        return text;
    }

    void oaStart() override {}
    void oaProgress(unsigned bytes) override { progress += bytes; }
    void oaVersion(const char*) override {}
    void oaUnits(double value) override { unit = value; }
    void oaLayerName(const char* name, uint32_t a, uint32_t b, uint32_t c, uint32_t d) override
    {
        // The upper bounds are printed as signed numbers, so that an open range, whose bound is
        // the largest uint32_t, shows as -1. A layer name that covers everything ends in "0 -1 0
        // -1".
        add("layer", name, a, int(b), c, int(d));
    }
    void oaBeginCell(const char* name) override { add("cell", name); }
    void oaPlaceCell(const char* name, int32_t x, int32_t y, bool flip, double angle, double size) override
    {
        add("place", name, x, y, flip, angle, size);
    }
    void oaPlaceArray(const char*, int32_t, int32_t, uint32_t columns, uint32_t rows, int32_t dx, int32_t dy,
                      bool, double, double) override
    {
        add("array", columns, rows, dx, dy);
    }
    void oaText(const char* text, uint32_t, uint32_t, int32_t x, int32_t y) override
    {
        add("text", text, x, y);
    }
    void oaRectangle(uint32_t layer, uint32_t, int32_t x, int32_t y, uint32_t w, uint32_t h) override
    {
        add("rect", layer, x, y, w, h);
        // Only rectangles add to this string, so a whole repetition can be compared at once, apart
        // from the placements that follow it in the same file.
        corners += points(1, &x, &y);
    }
    void oaPolygon(uint32_t, uint32_t, size_t count, const int32_t* xs, const int32_t* ys) override
    {
        add("polygon", points(count, xs, ys));
    }
    void oaPath(uint32_t, uint32_t, uint32_t half, int32_t begin, int32_t end, size_t count,
                const int32_t* xs, const int32_t* ys) override
    {
        add("path", half, begin, end, points(count, xs, ys));
    }
    void oaTrapezoid(uint32_t, uint32_t, int32_t, int32_t, uint32_t, uint32_t, int32_t, int32_t,
                     bool) override
    {}
    void oaCTrapezoid(uint32_t, uint32_t, int32_t, int32_t, uint32_t w, uint32_t h, uint32_t type) override
    {
        add("ctrapezoid", type, w, h);
    }
    void oaCircle(uint32_t, uint32_t, int32_t, int32_t, uint32_t) override {}
    void oaProperty(const char* name, const oaModalPropList& list, bool) override
    {
        std::ostringstream text;
        // Each value stands in its own brackets whatever its type, which keeps the borders between
        // values visible: a real 0.25, an integer -2 and a string a give "<0.25><-2><a>".
        for (const auto& value : list.values)
            std::visit([&](auto v) { text << '<' << v << '>'; }, value);
        add("property", name + text.str());
    }
    void oaInfo(const char*) override {}
    // Only the fact of a warning is kept, so that its place among the other calls is tested but
    // not its wording.
    void oaWarn(const char*) override { add("warning"); }
    void oaError(const char* message) override { error += message; }
    void oaEnd() override { ++ends; }

    Strings lines;
    std::string corners;
    std::string error;
    double unit = 0;
    uint64_t progress = 0;
    int ends = 0;
};

struct OasisRecords : test::DbTest {
    Transcript readBytes(const std::string& bytes)
    {
        Transcript result;
        const bool isSound = result.oaReadFile(writeFile("in.oas", bytes));
        // The result and the error text must tell the same story, and oaEnd must come exactly
        // once, after a failed read as well as after a sound one.
        EXPECT_EQ(isSound, result.error.empty());
        EXPECT_EQ(result.ends, 1);
        return result;
    }

    /// The calls for a sound file.
    Strings read(const Bytes& records)
    {
        const Transcript result = readBytes(file(records));
        EXPECT_EQ(result.error, "");
        // The progress steps of a sound read must add up to the file size, so no byte may be left
        // out or counted twice, even if the reader visits name records ahead of the cells.
        EXPECT_EQ(result.progress, file(records).size());
        return result.lines;
    }

    Strings readInCell(const Bytes& records)
    {
        // Drops the "cell A" line that the wrapping CELL record causes. The records must therefore
        // not make a call that comes before it, as a layer name would.
        const Strings lines = read({CELL, "A", records});
        return {lines.begin() + 1, lines.end()};
    }
};

TEST_F(OasisRecords, ReadsEveryFormOfReal)
{
    // The real is the unit field of the START record. Its first number selects the form: whole,
    // reciprocal, ratio or IEEE float, where the odd one of each of the first three pairs negates.
    // In the last case 0x85 holds the value 5 and the bytes after it add only zero bits, so an
    // integer longer than 64 bits' worth of bytes is not an overflow by its length alone.
    const std::pair<Bytes, double> cases[] = {
        {{0, 300}, 300},
        {{1, 300}, -300},
        {{2, 8}, 0.125},
        {{3, 8}, -0.125},
        {{4, 5, 2}, 2.5},
        {{5, 5, 2}, -2.5},
        {{6, raw({0, 0, 0x48, 0x41})}, 12.5},
        {{7, raw({0, 0, 0, 0, 0, 0, 0x29, 0xc0})}, -12.5},
        {{0, raw({0x85, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0})}, 5},
    };
    for (const auto& [real, value] : cases)
        EXPECT_EQ(readBytes(file({}, real)).unit, value);
}

TEST_F(OasisRecords, ExpandsEveryRepetitionButMakesArraysOfPlacementsAlongTheAxes)
{
    // Counts are stored less two, so {2, 1, 5} means three copies 5 apart. Types 4 to 7 give the
    // gap from one copy to the next, and 5, 7 and 11 scale the gaps by a grid first: with grid 10
    // the gaps 5 and 2 lead to 50 and 70. A lattice of type 8 becomes an array only if its vectors
    // lie along the axes. In the one with (0,-5) and (7,0) they are swapped, so 3 by 2 copies
    // arrive as 2 columns and 3 rows.
    const struct {
        Bytes repetition;
        const char* copies;
        const char* array;
    } cases[] = {
        {{1, 0, 0, 5, 7}, "(0,0)(5,0)(0,7)(5,7)", "array 2 2 5 7"},
        {{2, 1, 5}, "(0,0)(5,0)(10,0)", "array 3 1 5 0"},
        {{3, 1, 5}, "(0,0)(0,5)(0,10)", "array 1 3 0 5"},
        {{4, 1, 5, 2}, "(0,0)(5,0)(7,0)", nullptr},
        {{5, 1, 10, 5, 2}, "(0,0)(50,0)(70,0)", nullptr},
        {{6, 1, 5, 2}, "(0,0)(0,5)(0,7)", nullptr},
        {{7, 0, 10, 5}, "(0,0)(0,50)", nullptr},
        {{8, 0, 0, delta(5, 1), delta(-1, 7)}, "(0,0)(5,1)(-1,7)(4,8)", nullptr},
        {{8, 1, 0, delta(0, -5), delta(7, 0)}, "(0,0)(0,-5)(0,-10)(7,0)(7,-5)(7,-10)", "array 2 3 7 -5"},
        {{9, 0, 3 * 16 + 5 * 2}, "(0,0)(-3,3)", nullptr},
        {{9, 1, delta(0, -4)}, "(0,0)(0,-4)(0,-8)", "array 1 3 0 -4"},
        {{10, 1, delta(1, 2), delta(-3, 4)}, "(0,0)(1,2)(-2,6)", nullptr},
        {{11, 1, 10, delta(1, 2), delta(-3, 4)}, "(0,0)(10,20)(-20,60)", nullptr},
    };
    for (const auto& c : cases) {
        // The placement reuses the rectangle's repetition.
        const Transcript result = readBytes(file(
            {CELL, "A", RECTANGLE, info(0x67), 1, 0, 1, 1, c.repetition, PLACEMENT, info(0x88), "B", 0}));
        EXPECT_EQ(result.corners, c.copies);
        const size_t copies = std::ranges::count(result.corners, '(');
        // One line is for the cell and one for each rectangle, then either a single array line or
        // a placement line for each copy. The 2 by 2 lattice gives 1 + 4 + 1 = 6 lines, and the
        // uneven row of three gives 1 + 3 + 3 = 7.
        EXPECT_EQ(result.lines.size(), 1 + copies + (c.array ? 1 : copies)) << c.copies;
        EXPECT_THAT(result.lines.back(), testing::StartsWith(c.array ? c.array : "place B"));
    }
}

TEST_F(OasisRecords, ReadsEveryPointList)
{
    // The count leaves out the starting point. Types 0 and 1 alternate between horizontal and
    // vertical steps, and there a polygon gets one more corner that closes it at right angles,
    // while a path does not. Type 5 stores changes of the step: (2,0), (0,1) and (-1,1) make the
    // steps (2,0), (2,1) and (1,2), which lead to (2,0), (4,1) and (5,3).
    const std::tuple<Bytes, std::string, std::string> cases[] = {
        {{0, 2, s(4), s(-2)}, "(0,0)(4,0)(4,-2)", "(0,-2)"},
        {{1, 4, s(4), s(2), s(-1), s(3)}, "(0,0)(0,4)(2,4)(2,3)(5,3)", "(5,0)"},
        {{2, 4, 5 * 4 + 0, 4 * 4 + 1, 2 * 4 + 2, 4 * 4 + 3}, "(0,0)(5,0)(5,4)(3,4)(3,0)", ""},
        {{3, 4, 8 + 4, 8 + 5, 16 + 6, 8 + 7}, "(0,0)(1,1)(0,2)(-2,0)(-1,-1)", ""},
        {{4, 2, 3 * 16 + 1 * 2, delta(-5, -1)}, "(0,0)(0,3)(-5,2)", ""},
        {{5, 3, delta(2, 0), delta(0, 1), delta(-1, 1)}, "(0,0)(2,0)(4,1)(5,3)", ""},
    };
    for (const auto& [list, points, implied] : cases) {
        EXPECT_THAT(readInCell({POLYGON, info(0x23), 1, 0, list, PATH, info(0xe0), 2, 0x05, list}),
                    ElementsAre("polygon " + points + implied, "path 2 0 0 " + points));
    }
}

TEST_F(OasisRecords, ModalVariablesCarryOverWithinACell)
{
    // A record with fewer info bits takes the rest from earlier ones. Derived sizes are remembered
    // too: ctrapezoid 20 makes its width twice the height 6, and the next rectangle is 12 by 6.
    // Text has a position of its own, so the rectangles stay at x 15. The skipped XGEOMETRY still
    // sets layer 8 and moves x by 100 to 115. The second path reuses the start extension as the
    // value 2, not as "half the width", which is 5 by then. Cell B returns to absolute positions,
    // hence x 2 and not 3.
    EXPECT_THAT(readInCell({rectangle(1, 10, 20, 3, 4),
                            XYRELATIVE,
                            RECTANGLE,
                            info(0xd0),
                            7,
                            s(5), //
                            TEXT,
                            info(0x53),
                            "T",
                            1,
                            0,
                            s(1),
                            TEXT,
                            info(0x10),
                            s(1), //
                            CTRAPEZOID,
                            info(0xa0),
                            20,
                            6,
                            RECTANGLE,
                            info(0), //
                            CTRAPEZOID,
                            info(0x80),
                            22,
                            CTRAPEZOID,
                            info(0x80),
                            16, //
                            XGEOMETRY,
                            info(0x11),
                            99,
                            8,
                            "?",
                            s(100),
                            RECTANGLE,
                            info(0), //
                            PATH,
                            info(0xe0),
                            2,
                            0x0b,
                            s(-1),
                            0,
                            1,
                            s(9),
                            PATH,
                            info(0xc0),
                            5,
                            0x02, //
                            CELL,
                            "B",
                            rectangle(1, 1, 1, 1, 1),
                            RECTANGLE,
                            info(0x10),
                            s(2)}),
                ElementsAre("rect 1 10 20 3 4", "rect 1 15 20 7 7", "text T 1 0", "text T 2 0",
                            "ctrapezoid 20 12 6", "rect 1 15 20 12 6", "ctrapezoid 22 12 24",
                            "ctrapezoid 16 12 12", "warning", "rect 8 115 20 12 12",
                            "path 2 2 -1 (115,20)(124,20)", "path 5 2 5 (115,20)(124,20)", "cell B",
                            "rect 1 1 1 1 1", "rect 1 2 1 1 1"));
}

TEST_F(OasisRecords, NamesMayFollowTheirUseAndKeepTheirProperties)
{
    // Numbers are used here before any record defines them, across CBLOCK borders as well. Names
    // without an explicit number count from 0 in each table, so text 1 is "one". Layer names and
    // the property of a cell name arrive ahead of the cell, although they stand behind it in the
    // file. That property belongs to LEAF and must not be mixed up with the one on the text.
    EXPECT_THAT(
        read({CELL_REF,
              5,
              cblock({SCALED_PLACEMENT, info(0xc7), 2, 4, 1, 2, 0, 90}),
              TEXT,
              info(0x63),
              1,
              0,
              0,
              PROPERTY,
              info(0x16),
              0,
              14,
              0, //
              cblock({CELLNAME_AT, "LEAF", 2, PROPERTY, info(0x04), "OF_NAME", CELLNAME_AT, "TOP", 5}),
              TEXTSTRING,
              "zero",
              TEXTSTRING,
              "one",
              PROPNAME,
              "P",
              PROPSTRING,
              "value",
              XNAME,
              1,
              "x",
              LAYERNAME,
              "M1",
              3,
              7,
              4,
              1,
              2,
              LAYERNAME,
              "M2",
              1,
              7,
              2,
              3,
              LAYERNAME,
              "M3",
              0,
              0}),
        ElementsAre("layer M1 7 7 1 2", "layer M2 0 7 3 -1", "layer M3 0 -1 0 -1", "property OF_NAME",
                    "cell TOP", "place LEAF 0 0 1 90 0.5", "text one 0 0", "property P<value>"));
}

/// A file whose END record calls all name tables strict. Each table follows `records` in the order given, and
/// its offset is that of the table `placedAt` names, which is itself unless a case moves it.
std::string withStrictTables(const Bytes& records, const std::vector<std::pair<int, Bytes>>& tables,
                             std::map<int, int> placedAt = {})
{
    // The 1 after the unit says that the table offsets are in the END record, so START is not
    // followed by the twelve zero bytes that start() appends.
    std::string text = "%SEMI-OASIS\r\n" + Bytes{1, "1.0", Bytes{0, 1000}, 1, records}.data;
    // A table that is not given keeps offset 0, though it is still marked strict below.
    uint64_t offsets[6] = {};
    for (const auto& [table, bytes] : tables) {
        offsets[table] = text.size();
        text += bytes.data;
    }
    Bytes end = 2;
    // Each entry is a strict flag and an offset, in the fixed order of the tables. Wrapping the
    // old value of end in a new list appends to it.
    for (int table = 0; table < 6; ++table)
        end = {end, 1, offsets[placedAt.contains(table) ? placedAt[table] : table]};
    // The padding's length takes two bytes.
    return text + Bytes{end, std::string(253 - end.data.size(), '\0'), 0}.data;
}

TEST_F(OasisRecords, StrictTablesHoldTheNamesWhereverTheyStand)
{
    // The values index the offsets in the END record, so they must match its order of tables.
    enum { CellNames = 0, TextStrings = 1, PropNames = 2 };
    const Bytes cells = {CELL_REF, 0, TEXT, info(0x63), 0, 1, 2, PROPERTY, info(0x06), 0};
    const std::vector<std::pair<int, Bytes>> tables = {
        {TextStrings, {TEXTSTRING, "hello"}},
        {PropNames, {PROPNAME, "P"}},
        {CellNames, {CELLNAME_AT, "TOP", 0, PROPERTY, info(0x04), "OF_NAME", CELLNAME_AT, "LEAF", 1}},
    };
    const Strings lines = {"property OF_NAME", "cell TOP", "text hello 0 0", "property P"};
    // With strict tables a stray LAYERNAME is reported where it stands, after the cell, unlike in
    // a file without them, where layer names come first. In the last case the missing number 5
    // ends the read before a cell line appears, but the property of the cell name has already
    // arrived.
    const struct {
        Bytes records;
        std::map<int, int> placedAt;
        Strings lines;
        const char* error;
    } cases[] = {
        {cells, {}, lines, ""},
        // A table that is not where its offset says leaves the names to be found by reading the whole file.
        {cells, {{CellNames, TextStrings}}, lines, ""},
        {cells, {{PropNames, CellNames}}, lines, ""},
        // A name outside a strict table breaks the file's promise, yet is taken in for what follows it.
        {{cells, CELLNAME_AT, "EXTRA", 2, CELL_REF, 2},
         {},
         {"property OF_NAME", "cell TOP", "text hello 0 0", "property P", "cell EXTRA"},
         ""},
        {{cells, LAYERNAME, "M1", 3, 7, 3, 1},
         {},
         {"property OF_NAME", "cell TOP", "text hello 0 0", "property P", "layer M1 7 7 1 1"},
         ""},
        {{CELL_REF, 5, cells}, {}, {"property OF_NAME"}, "no CELLNAME record has the reference number 5"},
    };
    for (const auto& c : cases) {
        const std::string bytes = withStrictTables(c.records, tables, c.placedAt);
        const Transcript result = readBytes(bytes);
        EXPECT_THAT(result.error, HasSubstr(c.error));
        EXPECT_EQ(result.lines, c.lines);
        // A read that ends in an error need not have reached the end of the file.
        if (!*c.error) {
            EXPECT_EQ(result.progress, bytes.size());
        }
    }
}

TEST_F(OasisRecords, EachCopyHasThePropertiesOfItsElement)
{
    // Properties follow their element in the file, yet each copy must be reported together with
    // all of them, even with a PAD or the start of a CBLOCK in between. Q has no values of its own
    // and reuses the list of P. The second rectangle is at x 0, because the repetition does not
    // move the remembered position. A property after the skipped XELEMENT belongs to nothing that
    // was reported, so it is dropped.
    EXPECT_THAT(readInCell({RECTANGLE,
                            info(0x67),
                            1,
                            0,
                            1,
                            1,
                            2,
                            0,
                            5,
                            PAD, //
                            PROPERTY,
                            info(0xf4),
                            "P",
                            3,
                            2,
                            4,
                            9,
                            s(-2),
                            10,
                            "a", //
                            cblock({PROPERTY, info(0x0c), "Q"}),
                            RECTANGLE,
                            info(0),
                            REPEAT_PROPERTY,
                            XELEMENT,
                            1,
                            "?",
                            REPEAT_PROPERTY}),
                ElementsAre("rect 1 0 0 1 1", "property P<0.25><-2><a>", "property Q<0.25><-2><a>",
                            "rect 1 5 0 1 1", "property P<0.25><-2><a>", "property Q<0.25><-2><a>",
                            "rect 1 0 0 1 1", "property Q<0.25><-2><a>", "warning"));
}

TEST_F(OasisRecords, FaultsAreNamedWithTheirOffset)
{
    // As a length or count this is far more than the file can hold, so the reader has to fail
    // without first reserving that much memory.
    const uint64_t huge = uint64_t(1) << 60;
    // Offset 37 is the first record after "A": 34 bytes for the magic and the START record, and 3
    // for the CELL. A rectangle of 8 bytes and another CELL of 3 move the next one to 48. Within a
    // CBLOCK the offset names the block, and the byte counts in its unpacked data.
    const std::pair<Bytes, const char*> cases[] = {
        {{RECTANGLE, info(0x62), 0, 1, 1}, "offset 37: the modal variable layer "},
        {{RECTANGLE, info(0x43), 1, 0, 1}, "geometry-h"},
        {{rectangle(1, 0, 0, 1, 1), CELL, "B", RECTANGLE, info(0x03), 1, 0},
         "offset 48: the modal variable geometry-w"},
        {{PATH, info(0xe3), 1, 0, 1, 0x04, 0, 0}, "path-end-extension"},
        {{POLYGON, info(0x23), 1, 0, 0, 0, PATH, info(0xc0), 1, 0x05}, "path-point-list"},
        {{PLACEMENT, info(0x88), "B", 0}, "variable repetition"},
        {{REPEAT_PROPERTY}, "last-property-name"},
        {{cblock({PAD, CIRCLE, info(0x03), 1, 0})},
         "offset 37 (byte 1 of the CBLOCK there): the modal variable circle"},
        {{35}, "offset 37: unknown record type 35"},
        {{PLACEMENT, info(0x88), "B", 12}, "unknown repetition type 12"},
        {{POLYGON, info(0x23), 1, 0, 0, 3, 2, 2, 2}, "odd length"},
        {{SCALED_PLACEMENT, info(0x84), "B", 0, 0}, "magnification"},
        {{SCALED_PLACEMENT, info(0x84), "B", 2, 0}, "denominator"},
        {{PLACEMENT, info(0xc0), 3}, "no CELLNAME record has the reference number 3"},
        {{CELLNAME, "B", CELLNAME_AT, "C", 1}, "mixed"},
        {{CELLNAME_AT, "B", 1, CELLNAME_AT, "C", 1}, "two CELLNAME records"},
        {{CELLNAME, "B", rectangle(1, 0, 0, 1, 1)}, "outside any cell"},
        {{CELL, std::string("B\0C", 3)}, "zero byte"},
        {{2, "", 0}, "END record"},
        {{rectangle(1, 1LL << 31, 0, 1, 1)}, "32 bits"},
        {{rectangle(1, INT_MAX, 0, 0, 0), XYRELATIVE, RECTANGLE, info(0x10), s(1)}, "32 bits"},
        {{PLACEMENT, info(0x88), "B", 2, 3, 1 << 30}, "32 bits"},
        {{CIRCLE, info(0x01), raw({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02})}, "64 bits"},
        {{CELL, huge}, "unexpected end"},
        {{POLYGON, info(0x23), 1, 0, 4, huge}, "unexpected end"},
        {{PROPERTY, info(0xf4), "P", huge}, "unexpected end"},
        {{CBLOCK, 0, huge, "x"}, "cannot hold"},
        {{CBLOCK, 0, 5, "xyz"}, "damaged"},
        {{cblock(cblock(PAD))}, "within a CBLOCK"},
        {{cblock({RECTANGLE, info(0x63), 1}), 0, 1, 1}, "end of its CBLOCK"},
        {{RECTANGLE, info(0x67), 1, 0, 1, 1, 1, 100000, 100000, 1, 1}, "too large"},
        {{RECTANGLE, info(0x67), 1, 0, 1, 1, 2, huge, 0}, "too large"},
        {{PLACEMENT, info(0x88), "B", 1, INT_MAX, INT_MAX, 0, 0}, "too large"},
    };
    for (const auto& [records, message] : cases)
        EXPECT_THAT(readBytes(file({CELL, "A", records})).error, HasSubstr(message));
}

TEST_F(OasisRecords, TheCopyLimitHoldsForTheWholeFile)
{
    // Repeats the rectangle with the same repetition, which makes 12,000 more copies for three
    // bytes of file.
    const Bytes again = {RECTANGLE, info(0x04), 0};
    Transcript reader;
    reader.oaSetCopyLimit(0);
    reader.oaReadFile(writeFile(
        "in.oas", file({CELL, "A", RECTANGLE, info(0x67), 1, 0, 1, 1, 2, 11998, 1, again, again, again})));
    EXPECT_THAT(reader.error, HasSubstr("too large"));
    // A file of this size, a little over 300 bytes, may hold about 30,000 simple shapes once the
    // set limit is 0. Two elements make 24,000 and fit, while the third would make 36,000. It is
    // refused as a whole, so none of its copies arrive.
    EXPECT_EQ(reader.lines.size(), 1 + 2 * 12000);
}

TEST_F(OasisRecords, EachCopyCountsByWhatItBecomes)
{
    // 10,000 copies of each element, in a file of about 300 bytes, which may hold 30,000 simple shapes.
    const Bytes lattice = {1, 98, 98, 10, 10};
    // An allowance of 30,000 leaves each of the 10,000 copies a cost of about three simple shapes.
    // A path of one segment stays below that, while the four-segment path, the polygon and a
    // circle of 128 points exceed it.
    const struct {
        Bytes element;
        bool isRefused;
    } cases[] = {
        {{RECTANGLE, info(0x67), 1, 0, 1, 1, lattice}, false},
        {{TEXT, info(0x47), "t", 1, 0, lattice}, false},
        {{POLYGON, info(0x27), 1, 0, 0, 2, s(2), s(2), lattice}, true},
        {{PATH, info(0xe7), 1, 0, 1, 0x05, 0, 1, s(2), lattice}, false},
        {{PATH, info(0xe7), 1, 0, 1, 0x05, 0, 4, s(2), s(2), s(2), s(2), lattice}, true},
        {{CIRCLE, info(0x27), 1, 0, 5, lattice}, true},
    };
    for (const auto& c : cases) {
        Transcript reader;
        reader.oaSetCopyLimit(0);
        reader.oaSetCirclePoints(128);
        const std::string bytes = file({CELL, "A", c.element});
        // The allowance grows with the file, so the expected results hold only near 300 bytes. A
        // change to the cases that leaves this range has to stop here.
        ASSERT_GT(bytes.size(), 250);
        ASSERT_LT(bytes.size(), 350);
        reader.oaReadFile(writeFile("in.oas", bytes));
        EXPECT_EQ(reader.error.find("too large") != std::string::npos, c.isRefused) << reader.error;
        // A refused element must not deliver some of its copies first, so only the cell line
        // remains.
        EXPECT_EQ(reader.lines.size(), c.isRefused ? 1 : 1 + 10'000) << reader.error;
    }
}

/// A CBLOCK of any size, as stored DEFLATE blocks.
Bytes largeCblock(const std::string& records)
{
    std::string data;
    // A stored block keeps its length in 16 bits, so longer data needs several. The 200,008 bytes
    // used below become three full blocks and one of 3,403 bytes.
    for (size_t at = 0; at < records.size(); at += 0xffff) {
        const int size = static_cast<int>(std::min<size_t>(0xffff, records.size() - at));
        const int isLast = at + size == records.size();
        // The header is the flag for the last block, then the length and its complement, low byte
        // first. raw() keeps only the low eight bits of each number, which does the masking.
        data += raw({isLast, size, size >> 8, ~size, ~size >> 8}).data + records.substr(at, size);
    }
    return {CBLOCK, 0, Bytes(records.size()), Bytes(data)};
}

TEST_F(OasisRecords, LargeBlocksInARowAreReadInTheirOrder)
{
    // Each is large enough to be unpacked while the one before is read.
    const std::string padding(200'000, '\0');
    // The zero bytes are PAD records, so they make the block large without causing a call.
    const Bytes first = largeCblock(rectangle(1, 0, 0, 5, 5).data + padding);
    const Bytes second = largeCblock(rectangle(2, 10, 0, 5, 5).data + padding);
    const std::string cell = Bytes{CELL, "A"}.data;
    // The first block is used again at the end, so a result that is unpacked ahead must be matched
    // to its place in the file and not to its contents.
    EXPECT_THAT(read({CELL, "A", first, second, first}),
                ElementsAre("cell A", "rect 1 0 0 5 5", "rect 2 10 0 5 5", "rect 1 0 0 5 5"));

    // A fault of a block that was unpacked ahead is found where the block stands.
    std::string damaged = file({CELL, "A", first, second});
    const size_t secondAt = start().size() + cell.size() + first.data.size();
    // The block's fields before its data take 1 + 1 + 3 + 3 = 8 bytes, so this is the first header
    // byte of the DEFLATE data. Flipping its lowest bit marks the first stored block as the last
    // one, and the data ends after 65,535 of the declared 200,008 bytes.
    damaged[secondAt + 8] ^= 1;
    EXPECT_THAT(readBytes(damaged).error,
                HasSubstr(cppFormat("offset %zu: the data of a CBLOCK is damaged", secondAt)));
}

TEST_F(OasisRecords, EveryTruncationIsReportedAsOne)
{
    const std::string whole = file({CELL_REF, 0, cblock(rectangle(1, 0, 0, 1, 1)), CELLNAME, "A"});
    // The first 13 bytes are the magic, and with less than that the file is not recognised as
    // OASIS at all. From there on each cut has to give the same message, whether it falls in a
    // CBLOCK, a name or the padding of the END record.
    for (size_t size = 13; size < whole.size(); ++size)
        ASSERT_THAT(readBytes(whole.substr(0, size)).error, HasSubstr("unexpected end of file")) << size;
    EXPECT_THAT(readBytes("").error, HasSubstr("offset 0: this is not an OASIS file"));
}

TEST_F(OasisRecords, ChecksTheValidationSignature)
{
    const auto sum = [](const std::string& bytes) {
        // Taking each byte as uint8_t matters, since a signed char of 0x80 or more would lower the
        // sum.
        return std::accumulate(bytes.begin(), bytes.end(), 0U, [](uint32_t a, uint8_t b) { return a + b; });
    };
    const auto crc = [](const std::string& bytes) {
        uint32_t value = ~0U;
        // CRC-32 one bit at a time, lowest bit of each byte first. The shift binds tighter than
        // the exclusive or, and only bit 0 of the result is used, so the sign of the char has no
        // effect.
        for (size_t bit = 0; bit < 8 * bytes.size(); ++bit)
            value = value >> 1 ^ ((value ^ bytes[bit / 8] >> bit % 8) & 1 ? 0xedb88320 : 0);
        return ~value;
    };
    for (const int scheme : {1, 2}) {
        // The signature may cover the whole file or begin after the 13 magic bytes, and the reader
        // has to accept both.
        for (const size_t from : {0, 13}) {
            std::string bytes = start() + Bytes{CELL, "A", 2, std::string(248, '\0'), scheme}.data;
            const int signature = int(scheme == 1 ? crc(bytes.substr(from)) : sum(bytes.substr(from)));
            // The checksum covers everything up to and including the scheme byte. Its four bytes
            // follow, low byte first, and take the place of four bytes of padding to keep the END
            // record at 256 bytes.
            bytes += raw({signature, signature >> 8, signature >> 16, signature >> 24}).data;
            EXPECT_EQ(readBytes(bytes).error, "");
            // This is the letter of the cell name, behind the record type and the length. The file
            // stays well formed, so only the signature can give the change away.
            bytes[start().size() + 2] = 'B';
            EXPECT_THAT(readBytes(bytes).error, HasSubstr("validation signature"));
        }
    }
}

TEST_F(OasisRecords, WritesEachOutlineInTheMostCompactListThatHoldsIt)
{
    // The closing edge counts for a polygon but not for a path. For (0,0)(4,0)(4,4) a path needs
    // only alternating steps, type 0, while the polygon closes along a diagonal and needs type 3,
    // or type 4 if the last point is (4,3). A repeated point breaks the alternation. In the last
    // case the step from INT_MAX to INT_MIN is -4,294,967,295, which does not fit in 32 bits.
    const struct {
        std::vector<int32_t> xs, ys;
        char polygonType, pathType;
    } cases[] = {
        {{0, 4, 4, 0}, {0, 0, 2, 2}, 0, 0},
        {{0, 0, 4, 4}, {0, 2, 2, 0}, 1, 1},
        {{0, 4, 4, -2, -2}, {0, 0, 2, 2, 0}, 2, 0},
        {{0, 4, 4, 4, 0, 0}, {0, 0, 0, 2, 2, 1}, 2, 2},
        {{0, 4, 4}, {0, 0, 4}, 3, 0},
        {{0, 4, 4}, {0, 0, 3}, 4, 0},
        {{0, INT_MAX, INT_MIN, -1}, {0, INT_MAX, INT_MIN + 1, -1}, 4, 4},
    };
    for (const auto& c : cases) {
        oaWrite writer;
        writer.oaSetFileName(tempPath("out.oas"));
        writer.oaWriteHeader();
        writer.oaWriteStartRecord(0.25);
        writer.oaWriteCellRefRecord("A", 0);
        writer.oaWriteCellRecord(0);
        const uint64_t polygon = writer.oaOffset();
        writer.oaWritePolygonRecord(0x23, 1, 0, c.xs.size(), c.xs.data(), c.ys.data());
        const uint64_t path = writer.oaOffset();
        // The info byte leaves out layer and datatype, so the two nines are not written. The start
        // extension equals the half width of 3, while the end extension of -1 has to be spelt out.
        writer.oaWritePathRecord(0xe0, 9, 9, 3, 3, -1, c.xs.size(), c.xs.data(), c.ys.data());
        writer.oaWriteEndRecord();

        const std::string bytes = test::readFile(tempPath("out.oas"));
        const std::string points = Transcript::points(c.xs.size(), c.xs.data(), c.ys.data());
        // The list type follows the record type, the info byte, the layer and the datatype, each
        // of them one byte here.
        EXPECT_EQ(bytes[polygon + 4], c.polygonType) << points;
        // Here the half width, the extension scheme and the one explicit extension stand between
        // the info byte and the list type.
        EXPECT_EQ(bytes[path + 5], c.pathType) << points;
        const Transcript result = readBytes(bytes);
        EXPECT_THAT(result.lines, ElementsAre("cell A", "polygon " + points, "path 3 3 -1 " + points));
        EXPECT_EQ(result.unit, 0.25);
        EXPECT_EQ(result.error, "");
    }
}

} // namespace
