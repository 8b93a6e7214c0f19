/*
 * Tests the GDS writer by building small layouts in memory, writing them and checking what comes
 * out. Most tests run the `write-gds` step and look at the result in one of three ways: as a text
 * dump made by reading the file back, as raw bytes, or as a layout compared with another file. The
 * two tests of writing in pieces call the writer directly, since they vary its piece size, and
 * compare bytes and messages after blanking the dates. Two more tests drive the record writer
 * alone. The fixture holds the layers, the outcome of the latest write and the counter behind the
 * output names; layouts with placements are bound before they are written.
 */
#include "libcpp/cpp_exception.h"
#include "tests/support/support.h"
#include "tests/translators/gds/gdsBytes.h"
#include "translators/gds/gdsRecordWriter.h"
#include "translators/gds/gdsWriter.h"

#include <filesystem>
#include <numbers>
#include <random>

namespace test::gds {
namespace {

using cdb::Point;
using cdb::Rect;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Shared setup for the tests. `metal` and `cut` are layer numbers of the technology, not GDS
// numbers: in the dumps they appear as layers 1 and 2, the first halves of the pairs they are
// looked up by.
struct GdsOut : DbTest {
    GdsOut()
    {
        metal = tech().getLayerNum({1, 0}, true);
        cut = tech().getLayerNum({2, 0}, true);
    }

    /// Writes the library with the options of `write-gds`, and gives back the records that our reader sees.
    std::string written(const Strings& options = {})
    {
        // The counter goes up before each use, so a test that writes twice gets out-1.gds and
        // out-2.gds, and the second dump can't pick up the text of the first.
        const std::string path = tempPath(cppFormat("out-%d.gds", ++m_files));
        Strings steps = {"write-gds", path};
        steps.insert(steps.end(), options.begin(), options.end());
        // Kept in a member because the caller gets the records alone; a test that expects a
        // warning reads `lastRun.err` afterwards. The next call overwrites it.
        lastRun = runSteps(steps);
        EXPECT_THAT(lastRun, Succeeds());
        return dumpOf(path);
    }

    // Gives the text that the reader dumps for a file. It needs nothing from the fixture, so it
    // also serves files that a test wrote with its own steps. The dump lies next to its source,
    // with ".txt" added to the whole name.
    static std::string dumpOf(const std::string& path)
    {
        const std::string dump = path + ".txt";
        const Outcome outcome = runLayoutio({"library", "reader", "read-gds", path, "--dump", dump});
        EXPECT_THAT(outcome, Succeeds());
        return readFile(dump);
    }

    // Counts by plain text search, so a part should carry its closing newline: "Cell Name : A\n"
    // doesn't match a cell named AB, which "Cell Name : A" would. The search resumes one character
    // on, so overlapping matches count too. The part must not be empty.
    static size_t count(const std::string& text, const std::string& part)
    {
        size_t found = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++found;
        return found;
    }

    /// The options of `write-gds` without any of its own.
    static io::gds::WriteOptions plainOptions()
    {
        return {
            .views = io::NameList("layout"),
            .cells = {},
            .allCells = true,
            .outputChildCells = true,
            .layers = {},
            .nets = std::nullopt,
            .netAttr = std::nullopt,
            .devAttr = std::nullopt,
            .instAttr = std::nullopt,
            .gzip = false,
            .reportCells = false,
            .snapGrid = 1,
            .viasAsCells = false,
            .maxVertices = 8191,
            .pcellProperties = false,
            .cellMap = {},
            .segmentsAsPaths = false,
        };
    }

    /// The records that the writer writes with pieces of `shapesPerPiece` objects, but for the dates of the
    /// library and its structures, and its messages.
    std::pair<std::string, std::string> writtenInPieces(const io::gds::WriteOptions& options,
                                                        size_t shapesPerPiece)
    {
        // Declared ahead of the sink, which appends to it by reference during the write. The texts
        // run together without separators, which is enough to compare content and order.
        std::string messages;
        const db::MessageSink before = db::setMessageSink(
            [&](db::Severity, std::string_view text) { messages.append(text.data(), text.size()); });
        const std::string path = tempPath(cppFormat("pieces-%d.gds", ++m_files));
        cppStreamWriter stream(path);
        // Called directly and not through a step, as the piece size is an argument of the writer
        // itself.
        io::gds::Writer(lib(), options, stream, shapesPerPiece).write();
        // The file is read back below, so what is still buffered has to reach it first.
        stream.close();
        // The sink refers to a local string, so the earlier one has to be back in place before
        // this function returns.
        db::setMessageSink(before);
        std::string records = readFile(path);
        // Walks the records by their headers: two bytes of length, high byte first and counting
        // the header itself, then the record type and the data type. The bytes 00 1C give 28, so
        // the next record starts 28 bytes on. The casts keep bytes from 0x80 up from being taken
        // as negative.
        for (size_t at = 0; at + 4 <= records.size();) {
            const size_t length = uint8_t(records[at]) << 8 | uint8_t(records[at + 1]);
            // A length below 4 can't be a record. It is met in the zeros that fill the last block,
            // where a length of 0 would keep the loop on the same spot for good.
            if (length < 4)
                break;
            // Clears the dates and leaves the header, so the walk still works: of a BGNLIB of 28
            // bytes, 24 turn to zero. Without this, two writes on either side of a full second
            // could differ in bytes that say nothing about the pieces.
            if (records[at + 2] == BGNLIB || records[at + 2] == BGNSTR)
                std::fill_n(records.begin() + at + 4, length - 4, '\0');
            at += length;
        }
        return {records, messages};
    }

    int metal = -1;
    int cut = -1;
    // Outcome of the latest `written()` call; empty until then.
    Outcome lastRun;

private:
    // Shared by `written` and `writtenInPieces`, so file numbers don't repeat within a test.
    int m_files = 0;
};

/// Whether two edges of the outline that do not follow one another share a point.
bool crossesItself(cdb::PointSpan outline)
{
    // The outline is closed: edge i runs from point i to the next, and the last edge returns to
    // point 0. A triangle has no pair of edges that don't follow one another, so the answer for it
    // is false.
    const size_t count = outline.size();
    // Reduces a cross product to -1, 0 or 1, so that multiplying two of them can't overflow, as
    // the product of the wide values might.
    const auto sign = [](cdb::WideInt value) { return (value > 0) - (value < 0); };
    // True if c and d lie on different sides of the line through a and b, or if one of them is on
    // it. A mere touch therefore counts as crossing.
    const auto straddles = [&](Point a, Point b, Point c, Point d) {
        return sign(cdb::crossProduct(a, b, c)) * sign(cdb::crossProduct(a, b, d)) <= 0;
    };
    for (size_t i = 0; i < count; ++i) {
        // Starting at i + 2 skips the edge that shares point i + 1. The second condition drops the
        // closing edge for i = 0, since both hold point 0. With four points this leaves the pairs
        // (0, 2) and (1, 3). It also keeps i + 1 in range, because the body needs i + 2 < count.
        for (size_t j = i + 2; j < count && (i > 0 || j + 1 < count); ++j) {
            const Point a = outline[i], b = outline[i + 1], c = outline[j], d = outline[(j + 1) % count];
            // The boxes must meet as well, because edges on one line give zero for each cross
            // product and pass both straddle tests even when they lie far apart.
            if (Rect(a, b).meets(Rect(c, d)) && straddles(a, b, c, d) && straddles(c, d, a, b))
                return true;
        }
    }
    return false;
}

// Gives the bytes that a callback writes through a bare record writer, without library or
// structure around them. The inner block ends the stream before the file is read. An exception
// from the callback passes on to the caller, which the test of overlong strings relies on.
std::string bytesOf(const std::function<void(io::gds::RecordWriter&)>& write, const std::string& path)
{
    {
        cppStreamWriter stream(path);
        io::gds::RecordWriter records(stream);
        write(records);
        stream.close();
    }
    return readFile(path);
}

// Spells bytes as two-digit pairs with single spaces, the form of the expected strings below.
// Comparing this text makes a failed check show the differing byte.
std::string hex(const std::string& bytes)
{
    std::string text;
    for (const char byte : bytes)
        text += cppFormat("%s%02X", text.empty() ? "" : " ", uint8_t(byte));
    return text;
}

// Checks the real format of GDS: a sign bit, seven bits of exponent to base 16 with 64 added, and
// a fraction of 56 bits. 90 is 42 5A: exponent 0x42 - 64 = 2, and 0x5A / 256 * 16^2 = 90. A
// negative number just sets the top bit, so -1 begins with C1 where 1 begins with 41.
TEST_F(GdsOut, RealsAreInExcess64)
{
    // 15 and 16, and 268435455 and 268435456, are pairs on either side of a step of the exponent:
    // the fraction goes from all F digits back to 1 as the exponent rises by one. Zero is a case
    // of its own, with no bit set.
    const struct {
        double value;
        const char* bytes;
    } cases[] = {
        {1.0, "41 10 00 00 00 00 00 00"},         {0.001, "3E 41 89 37 4B C6 A7 F0"},
        {90.0, "42 5A 00 00 00 00 00 00"},        {4096.0, "44 10 00 00 00 00 00 00"},
        {-1.0, "C1 10 00 00 00 00 00 00"},        {0.0, "00 00 00 00 00 00 00 00"},
        {1e-9, "39 44 B8 2F A0 9B 5A 54"},        {0.0625, "40 10 00 00 00 00 00 00"},
        {15.0, "41 F0 00 00 00 00 00 00"},        {16.0, "42 10 00 00 00 00 00 00"},
        {270.0, "43 10 E0 00 00 00 00 00"},       {-180.0, "C2 B4 00 00 00 00 00 00"},
        {268435455.0, "47 FF FF FF F0 00 00 00"}, {268435456.0, "48 10 00 00 00 00 00 00"},
        {90.5, "42 5A 80 00 00 00 00 00"},
    };
    for (const auto& c : cases) {
        const std::string bytes = bytesOf(
            [&](io::gds::RecordWriter& records) { records.writeReals(io::gds::Record::Mag, {c.value}); },
            tempPath("real.bin"));
        // The first four bytes are the record's header; the eight of the number follow.
        EXPECT_EQ(hex(bytes.substr(4)), c.bytes) << c.value;
    }
}

TEST_F(GdsOut, RecordsNeverWrap)
{
    const std::string path = tempPath("records.bin");
    // Five characters are padded with a zero to an even six, and the header makes ten, hence the
    // length 00 0A. The padding counts in the length.
    EXPECT_EQ(
        hex(bytesOf(
            [](io::gds::RecordWriter& records) { records.writeString(io::gds::Record::String, "abcde"); },
            path)),
        "00 0A 19 06 61 62 63 64 65 00");
    // One past what the length field can hold: 65531 characters are padded to 65532, and the
    // header brings that to 65536, which 16 bits would wrap to 0. The writer has to throw instead,
    // as a reader could not find the next record.
    EXPECT_THROW(bytesOf(
                     [](io::gds::RecordWriter& records) {
                         records.writeString(io::gds::Record::String, std::string(65531, 'a'));
                     },
                     path),
                 cppException);
}

TEST_F(GdsOut, AStreamFillsWholeBlocksUnlessCompressed)
{
    view("A");
    const std::string plain = tempPath("empty.gds");
    ASSERT_THAT(runSteps({"write-gds", plain, "write-gds", tempPath("zipped.gds.gz")}), Succeeds());
    const std::string bytes = readFile(plain);
    ASSERT_EQ(bytes.size(), 2048U);
    // HEADER 6, BGNLIB, LIBNAME, UNITS, the empty structure's BGNSTR, STRNAME and ENDSTR, ENDLIB, and zeros.
    EXPECT_EQ(hex(bytes.substr(0, 6)), "00 06 00 02 00 06");
    // The lengths add up to 100, the offset of ENDLIB. Two of them hang on names: STRNAME is 6
    // because "A" is padded to two bytes, and LIBNAME is 8 for a library name of three or four
    // letters.
    const size_t end = 6 + 28 + 8 + 20 + 28 + 6 + 4;
    EXPECT_EQ(hex(bytes.substr(end, 4)), "00 04 04 00");
    EXPECT_EQ(bytes.find_first_not_of('\0', end + 4), std::string::npos);

    // Unpacks in place, which leaves zipped.gds without the ".gz" ending.
    ASSERT_THAT(runProgram({"gzip", "-d", tempPath("zipped.gds.gz")}), Succeeds());
    // The compressed stream stops right after ENDLIB, at 104 bytes, with none of the zeros that
    // fill the plain file to 2048.
    EXPECT_EQ(readFile(tempPath("zipped.gds")), bytes.substr(0, end + 4));
}

TEST_F(GdsOut, AnOutputThatCannotBeWrittenIsAnError)
{
    view("A").dbCreateRect({0, 0, 10, 10}, metal);
    // A via whose cell is made for the write, and which must go however the write ends.
    cdb::via definition("V1");
    definition.addViaLayer(metal, {-10, -10, 10, 10});
    lib().addVia(definition);
    view("A").dbCreateViaInst("V1", {100, 0}, R0);
    const std::vector<std::string> before = namesOf(lib().cells());
    // /dev/full can be opened, but writing to it fails as on a full disk. The link gives it a name
    // that ends in .gz, so that compressed output meets the same failure.
    std::filesystem::create_symlink("/dev/full", tempPath("full.gds.gz"));
    // The first two paths fail while data is written out, the third on opening, since its
    // directory doesn't exist.
    for (const std::string& path :
         {std::string("/dev/full"), tempPath("full.gds.gz"), tempPath("none/a.gds")}) {
        const Outcome outcome = runSteps({"write-gds", path});
        EXPECT_THAT(outcome, ExitsWith(1)) << path;
        EXPECT_THAT(outcome.err, HasSubstr("error: Can't ")) << path;
        // The cell list is the same as before the write, so the cell made for V1 is gone after a
        // failure too.
        EXPECT_EQ(namesOf(lib().cells()), before) << path;
    }
    // A file small enough to stay in the buffer until it is closed.
    const std::string small = tempPath("small.gds");
    ASSERT_THAT(runSteps({"write-gds", small, "--cells", "A"}), Succeeds());
    const Outcome outcome = runLayoutio({"read-gds", small, "write-gds", "/dev/full"});
    EXPECT_THAT(outcome, ExitsWith(1));
    // The cause given by the system has to reach the user, even though the failure comes as late
    // as the close.
    EXPECT_THAT(outcome.err, HasSubstr("No space left on device"));
}

TEST_F(GdsOut, EachViewIsWrittenOnceHoweverOftenItIsNamed)
{
    // B is reached in three ways: as a child of A, as a child of C and by its own name in the
    // list. A is named twice, once in quotes.
    view("A").dbCreateInst(view("B").masterName(), {0, 0}, R0);
    view("B").dbCreateRect({0, 0, 10, 10}, metal);
    view("C").dbCreateInst(view("B").masterName(), {0, 0}, R0);
    // Ties the placements to their master cells by name. The writer reports a placement that is
    // left unbound, as the test of many placements checks.
    lib().dbBindInstMasters();
    const std::string records = written({"--cells", "A, \"A\",C,B"});
    EXPECT_EQ(count(records, "Cell Name : A\n"), 1U);
    EXPECT_EQ(count(records, "Cell Name : B\n"), 1U);
    EXPECT_EQ(count(records, "Cell Name : C\n"), 1U);
}

TEST_F(GdsOut, ViaCellsAreWrittenOnceAndMadeOnesAreRemoved)
{
    // Two vias with the same shapes. V1 has no cell, so one has to be made for the write, whereas
    // V2 gets its own below.
    for (const char* name : {"V1", "V2"}) {
        cdb::via definition(name);
        definition.addViaLayer(metal, {-10, -10, 10, 10});
        definition.addViaLayer(cut, {-2, -2, 2, 2});
        lib().addVia(definition);
    }
    // V2 has a cell of its own already, which is written as it is.
    view("V2").dbCreateRect({-10, -10, 10, 10}, metal);
    for (const char* cell : {"A", "B"}) {
        for (const char* via : {"V1", "V2"}) {
            view(cell).dbCreateViaInst(via, {100, 0}, R90);
            view(cell).dbCreateViaInst(via, {200, 0}, R0);
        }
        view(cell).dbCreateRect({0, 0, 5, 5}, metal);
    }
    // Taken after the setup and before the first write, so it holds the cell of V2 but none for
    // V1.
    const std::vector<std::string> before = namesOf(lib().cells());

    const std::string records = written({"--cells", "A,B"});
    EXPECT_EQ(count(records, "Cell Name : V1\n"), 1U);
    EXPECT_EQ(count(records, "Cell Name : V2\n"), 1U);
    // Two cells place V1 twice each, which gives four references to a single structure.
    EXPECT_EQ(count(records, "Structure Name : V1\n"), 4U);
    // A cell made for a via is written under the name of the via, not under a temporary one.
    EXPECT_EQ(count(records, "Cell Name : tmp"), 0U);
    EXPECT_EQ(namesOf(lib().cells()), before);

    // The net filter chooses among the vias but leaves the shapes of their cells.
    cdb::net* vdd = view("A").dbCreateNet("VDD");
    // Puts the vias of A on VDD and leaves its rectangle without a net, so the filter keeps the
    // first and drops the second.
    for (cdb::viaInst* via : view("A").viaInsts())
        via->setNet(vdd);
    const std::string filtered = written({"--cells", "A", "--nets", "VDD"});
    EXPECT_EQ(count(filtered, "Structure Name : V1\n"), 2U);
    // Two shapes in the cell of V1, metal and cut, and one in the cell of V2. The rectangle of A
    // would make a fourth if the filter let it through.
    EXPECT_EQ(count(filtered, "\tBOUNDARY\n"), 3U);
    EXPECT_EQ(namesOf(lib().cells()), before);
}

TEST_F(GdsOut, ArraysAndWiresSayWhatTheyAre)
{
    view("B").dbCreateRect({0, 0, 10, 10}, metal);
    // At 90 degrees the columns of a GDS array run along y, so rows and columns change places in
    // the record: 2 columns and 3 rows. The corner points are count times pitch, 2 * -20 = -40 up
    // and 3 * 10 = 30 across; the magnification of 2 doesn't scale them.
    view("A").dbCreateArray(view("B").masterName(), {0, 0}, R90, 2,
                            {.rows = 2, .columns = 3, .rowPitch = -20, .columnPitch = 10});
    view("A").dbCreatePath(std::array{Point(0, 0), Point(100, 100)}, metal,
                           {20, cdb::PathStyle::Diagonal, 14, 14});
    // Half of this width is 10, but the ends reach out by 5 and 7, so the plain half-width type
    // would lose them. It is written with explicit extensions, as path type 4, like the diagonal
    // wire.
    view("A").dbCreatePath(std::array{Point(0, 0), Point(100, 0)}, metal,
                           {20, cdb::PathStyle::HalfWidth, 5, 7});
    lib().dbBindInstMasters();
    const std::string records = written();
    EXPECT_THAT(records,
                HasSubstr("\tAREF\n\t\tStructure Name : B\n\t\tstrans : 0\n\t\tMagnification : 2\n"
                          "\t\tAngle : 90\n\t\tColumns : 2 Rows : 3\n\t\t\t(0 , 0)\n\t\t\t(0 , -40)\n"
                          "\t\t\t(30 , 0)\n"));
    EXPECT_EQ(count(records, "\t\tPathType : 4\n"), 2U);
    EXPECT_THAT(records, HasSubstr("\t\tBegin Extension : 14\n\t\tEnd Extension : 14\n"));
    EXPECT_THAT(records, HasSubstr("\t\tBegin Extension : 5\n\t\tEnd Extension : 7\n"));
}

TEST_F(GdsOut, EachReferenceSpellsOutItsMasterAndTransformWhateverCameBefore)
{
    view("A").dbCreateRect({0, 0, 10, 10}, metal);
    view("B").dbCreateRect({0, 0, 20, 10}, metal);
    // The order matters. The list repeats a placement, changes the master under the same
    // transform, and returns to a plain R0 after a scaled and a reflected one, so anything carried
    // over from the placement before shows as wrong bytes. MAG is expected just where the scale
    // isn't 1, ANGLE where it isn't 0; the bit 0x8000 stands for reflection.
    const struct {
        const char* master;
        orient_t orient;
        double magnification;
        Gds transform;
    } cases[] = {
        {"A", R0, 1, bits(STRANS, 0)},
        {"A", R0, 1, bits(STRANS, 0)},
        {"A", MX, 1, bits(STRANS, 0x8000)},
        {"B", MX, 1, bits(STRANS, 0x8000)},
        {"A", R90, 1, {bits(STRANS, 0), reals(ANGLE, {90})}},
        {"A", R90, 2, {bits(STRANS, 0), reals(MAG, {2}), reals(ANGLE, {90})}},
        {"A", MYR90, 1, {bits(STRANS, 0x8000), reals(ANGLE, {270})}},
        {"A", R0, 1, bits(STRANS, 0)},
        {"A", R0, 0.5, {bits(STRANS, 0), reals(MAG, {0.5})}},
        {"B", MX, 1, bits(STRANS, 0x8000)},
        {"B", R180, 1, {bits(STRANS, 0), reals(ANGLE, {180})}},
    };
    Gds expected;
    int x = 0;
    for (const auto& c : cases) {
        view("TOP").dbCreateInst(view(c.master).masterName(), {x, 0}, c.orient, c.magnification);
        expected = {expected, sref(c.master, x, 0, c.transform)};
        x += 100;
        // An array of the same master and transform between placements.
        if (c.orient == MX) {
            view("TOP").dbCreateArray(view(c.master).masterName(), {0, 100}, MX, 1,
                                      {.rows = 2, .columns = 3, .rowPitch = 20, .columnPitch = 30});
            // COLROW has columns first. The points are the origin, then 3 * 30 = 90 across and 2 *
            // 20 = 40 up. Pitches are in the coordinates of the parent, so the reflection doesn't
            // turn the last point down to (0, 60).
            expected = {expected, element(AREF, {text(SNAME, c.master), c.transform, shorts(COLROW, {3, 2}),
                                                 xy({{0, 100}, {90, 100}, {0, 140}})})};
        }
    }
    lib().dbBindInstMasters();
    const std::string path = tempPath("references.gds");
    ASSERT_THAT(runSteps({"write-gds", path}), Succeeds());

    const std::string bytes = readFile(path);
    // Takes what lies between the name of TOP and its ENDSTR, that is, its elements alone. The
    // dates stand ahead of the name and stay out of the comparison.
    const size_t start = bytes.find(text(STRNAME, "TOP").bytes);
    ASSERT_NE(start, std::string::npos);
    const size_t first = start + text(STRNAME, "TOP").bytes.size();
    EXPECT_EQ(hex(bytes.substr(first, bytes.find(none(ENDSTR).bytes, first) - first)), hex(expected.bytes));
}

TEST_F(GdsOut, SplitWiresAndAreasKeepTheirOutline)
{
    // A layer of its own for the round wire, which is drawn over the last of the others.
    const int round = tech().getLayerNum({3, 0}, true);
    std::vector<Point> zigzag;
    for (int i = 0; i < 60; ++i)
        zigzag.push_back({100 * i, i % 2 * 100});
    using cdb::PathStyle;
    const cdb::Stroke strokes[] = {{10, PathStyle::Flush},
                                   {10, PathStyle::HalfWidth},
                                   {10, PathStyle::Explicit, 30, 2},
                                   {10, PathStyle::Diagonal, 5, 5}};
    for (size_t i = 0; i < std::size(strokes); ++i) {
        // Lifts the same points by another 1000 for each wire, so the wires on `metal` don't
        // overlap and each end style can be compared by itself.
        for (Point& point : zigzag)
            point.y += 1000;
        view("A").dbCreatePath(zigzag, metal, strokes[i]);
    }
    view("A").dbCreatePath(zigzag, round, {40, PathStyle::Round});
    // A staircase, which trapezoids cover without rounding.
    std::vector<Point> stairs = {{0, -5000}};
    // Each step goes 100 across and 30 up, so 40 steps end at a height of 1200, where the last
    // point closes the figure on the left. That makes 82 points, well over the limits below.
    for (int i = 0; i < 40; ++i)
        stairs.insert(stairs.end(), {{100 * i + 100, -5000 + 30 * i}, {100 * i + 100, -5000 + 30 * i + 30}});
    stairs.push_back({0, -5000 + 1200});
    view("A").dbCreatePolygon(stairs, cut);

    const std::string whole = tempPath("whole.gds");
    ASSERT_THAT(runSteps({"write-gds", whole}), Succeeds());
    // Limits too low to be of use, even a negative one, must still give the same layout.
    for (const char* limit : {"10", "3", "-5"}) {
        const std::string split = tempPath(cppFormat("split%s.gds", limit));
        ASSERT_THAT(runSteps({"write-gds", split, "--max-vertices", limit}), Succeeds());
        EXPECT_TRUE(sameLayout(whole, split)) << limit;
        // The layout has five wires, so more than five paths show that wires were really cut and
        // that the pieces are still paths.
        EXPECT_GT(count(dumpOf(split), "\tPATH\n"), 5U) << limit;
    }
}

/// A zig-zag up the y axis of 1,000 points, 300 units apart, that turns by `degrees` at every point.
std::vector<Point> zigzag(double degrees, int x)
{
    // The angle of each stretch to the x axis, in radians. A turn of 90 degrees gives 45; a turn
    // of 160 gives 10, so the stretches nearly fold back on one another.
    const double half = (90 - degrees / 2) * std::numbers::pi / 180;
    std::vector<Point> points;
    double y = 0;
    for (int i = 0; i < 1000; ++i) {
        // Odd points stand to the right, even ones on the axis. For 90 degrees the offset is 300 *
        // cos 45 = 212, and y grows by the same. y is kept unrounded, so that rounding errors
        // don't add up over the points.
        const double along = i % 2 == 0 ? 0 : 300 * std::cos(half);
        points.push_back({x + int(std::lround(along)), int(std::lround(y))});
        y += 300 * std::sin(half);
    }
    return points;
}

TEST_F(GdsOut, SplitWiresKeepTheirOutlineAtSharpCorners)
{
    using cdb::PathStyle;
    const cdb::Stroke strokes[] = {{40, PathStyle::Flush},
                                   {40, PathStyle::HalfWidth},
                                   {40, PathStyle::Explicit, 7, 31},
                                   {40, PathStyle::Round}};
    std::vector<int> layers;
    for (const double degrees : {45.0, 90.0, 135.0, 160.0}) {
        for (const cdb::Stroke& stroke : strokes) {
            // Four turns by four end styles give layers 10 to 25. The number is taken before the
            // list grows, and it also shifts the wire sideways by 1000 per layer.
            const auto number = int16_t(10 + layers.size());
            layers.push_back(tech().getLayerNum({number, 0}, true));
            view(stroke.style == PathStyle::Round ? "ROUND" : "SHARP")
                .dbCreatePath(zigzag(degrees, 1000 * number), layers.back(), stroke);
        }
    }
    const std::string whole = tempPath("whole.gds");
    const std::string split = tempPath("split.gds");
    ASSERT_THAT(runSteps({"write-gds", whole, "write-gds", split, "--max-vertices", "100"}), Succeeds());
    // KLayout draws round ends with a circle of its own, and pieces have corners on slanted edges rounded.
    EXPECT_TRUE(sameLayout(whole, split, {"slack=1"}));

    ASSERT_THAT(runSteps({"library", "back", "read-gds", split}), Succeeds());
    cdb::library& back = *db::getLibByName("back");
    size_t pieces = 0;
    for (const char* cell : {"SHARP", "ROUND"}) {
        for (const cdb::lpp* objects : back.dbFindCellViewByName(cell, "layout")->getLppList()) {
            for (const cdb::dbObj* piece : *objects) {
                // With corners this sharp the pieces come back as polygons, not as the paths of
                // the gentler zig-zag above. The cast below depends on this check.
                ASSERT_EQ(piece->kind(), cdb::ObjKind::Polygon);
                EXPECT_LE(static_cast<const cdb::polygon*>(piece)->points().size(), 100U);
                ++pieces;
            }
        }
    }
    // Sixteen wires, more than ten pieces each on average. The two sides of 1,000 points have
    // about 2,000 corners, so at 100 per piece some twenty are to be expected.
    EXPECT_GT(pieces, 16U * 10);
}

/// Zig-zag wires of 240 stretches, half a width to 20 widths long, that turn by 100 to 179 degrees at each
/// corner, each of its own end style and width, on a layer of its own. Gives the layers.
std::vector<int16_t> addZigzags(cdb::cellView& view, std::mt19937& random)
{
    using cdb::PathStyle;
    // Stretches are measured in widths, down to half a width, where neighbouring corners of the
    // wire overlap. The turns start at 100 degrees, so each corner doubles back.
    std::uniform_real_distribution<double> turns(100, 179);
    std::uniform_real_distribution<double> stretch(0.5, 20);
    std::uniform_int_distribution<int> widths(101, 1000);
    std::vector<int16_t> numbers;
    // Four styles by three copies make twelve wires, on layers 10 to 21. Numbering starts afresh
    // on each call, so the cells of the caller share these layers.
    for (const PathStyle style :
         {PathStyle::Flush, PathStyle::HalfWidth, PathStyle::Round, PathStyle::Explicit}) {
        for (int copy = 0; copy < 3; ++copy) {
            const int width = widths(random);
            numbers.push_back(int16_t(10 + numbers.size()));
            const int layer = view.lib()->tech()->getLayerNum({numbers.back(), 0}, true);
            std::vector<Point> points = {{0, 0}};
            double heading = 0;
            for (int i = 0; i < 240; ++i) {
                // The new point is rounded relative to the point before, so coordinates stay whole
                // while the heading is carried on exactly.
                const double length = stretch(random) * width;
                points.push_back({points.back().x + int(std::lround(length * std::cos(heading))),
                                  points.back().y + int(std::lround(length * std::sin(heading)))});
                // Turns go left and right in turn, so that the wire stays near its line.
                heading += (i % 2 == 0 ? 1 : -1) * turns(random) * std::numbers::pi / 180;
            }
            view.dbCreatePath(points, layer, {width, style, width / 3, width * 2 / 3});
        }
    }
    return numbers;
}

TEST_F(GdsOut, SplitWiresAreSimplePiecesThatCoverTheirAreaAtAnyTurnAndLimit)
{
    // The whole wires, and each wire's area as the engine merges it, in a view of its own.
    Strings steps = {"library", "work"};
    // One generator runs on through the three cells, so their wires differ from cell to cell,
    // while the fixed seed gives the same wires on each run.
    std::mt19937 random(32);
    for (const char* cell : {"SEED1", "SEED2", "SEED3"}) {
        for (const int16_t number : addZigzags(view(cell), random)) {
            const std::string layer = cppFormat("%d/0", number);
            // The merged area goes to the view "merged" on the same layer number, which leaves the
            // wire itself untouched in "layout" for the splits below.
            steps.insert(steps.end(), {"boolean", "merge", "--cell", cell, "--layer", layer, "--out", layer,
                                       "--out-view", "merged"});
        }
    }
    const std::string merged = tempPath("merged.gds");
    steps.insert(steps.end(), {"write-gds", merged, "--views", "merged"});
    ASSERT_THAT(runSteps(steps), Succeeds());

    std::string merges;
    std::string splits;
    for (const char* limit : {"8", "43", "44", "50", "64", "100", "200"}) {
        const std::string split = tempPath(cppFormat("split%s.gds", limit));
        const std::string library = cppFormat("split%s", limit);
        // Writes the wires with this limit and reads the result into a library named after it, so
        // that the pieces can be checked one by one as objects.
        ASSERT_THAT(runSteps({"library", "work", "write-gds", split, "--max-vertices", limit, "--views",
                              "layout", "library", library, "read-gds", split}),
                    Succeeds());
        for (const cdb::cellView* piecesOf : db::getLibByName(library)->cellViews()) {
            for (const cdb::lpp* objects : piecesOf->getLppList()) {
                for (const cdb::dbObj* piece : *objects) {
                    ASSERT_EQ(piece->kind(), cdb::ObjKind::Polygon) << limit;
                    const cdb::Outline outline = static_cast<const cdb::polygon*>(piece)->points();
                    EXPECT_LE(outline.size(), size_t(std::atoi(limit)));
                    // An outline that crosses itself could be filled differently by different
                    // tools, so each piece has to be simple as well as within the limit.
                    EXPECT_FALSE(crossesItself(outline)) << limit;
                }
            }
        }
        // The merged file is listed once per limit, so that both lists have seven lines and each
        // split file stands against the same reference. One call then compares them all.
        merges += merged + "\n";
        splits += split + "\n";
    }
    // Pieces of an area with holes are trapezoids, whose corners on slanted edges are rounded.
    EXPECT_TRUE(sameLayout(merges, splits, {"slack=1"}));
}

TEST_F(GdsOut, WhatNoRecordHoldsIsSplitOrReported)
{
    view("B").dbCreateRect({0, 0, 1, 1}, metal);
    // A record counts columns in a signed 16-bit number, at most 32767, so 40000 columns become
    // 32767 and 7233. The second part starts at 32767 * 2 = 65534 and its column point is 65534 +
    // 7233 * 2 = 80000, as checked at the end.
    view("A").dbCreateArray(view("B").masterName(), {0, 0}, R0, 1,
                            {.rows = 1, .columns = 40000, .rowPitch = 0, .columnPitch = 2});
    // Three columns of this pitch reach past the largest 32-bit coordinate, so the corner point of
    // the array can't be written.
    view("A").dbCreateArray(view("B").masterName(), {0, 0}, R0, 1,
                            {.rows = 1, .columns = 3, .rowPitch = 5, .columnPitch = INT_MAX / 2});
    // Longer than a record can be, as its length has 16 bits.
    view("A").dbCreateLabel({0, 0}, std::string(70000, 'x'), R0, 1, db_TextAlign::LeftTop, metal);
    lib().dbBindInstMasters();
    const std::string path = tempPath("large.gds");
    const Outcome outcome = runSteps({"write-gds", path});
    EXPECT_THAT(outcome, ExitsWith(1));
    EXPECT_THAT(outcome.err, HasSubstr("warning: Splitting array"));
    EXPECT_THAT(outcome.err, HasSubstr("exceeds the coordinate range, skipped"));
    EXPECT_THAT(outcome.err, HasSubstr("error: Label xxxxxxxx"));
    // The run fails, yet the file can be read and holds what could be written.
    const std::string records = dumpOf(path);
    EXPECT_THAT(records, HasSubstr("Columns : 32767 Rows : 1\n"));
    EXPECT_THAT(records, HasSubstr("Columns : 7233 Rows : 1\n"));
    EXPECT_THAT(records, HasSubstr("\t\t\t(65534 , 0)\n\t\t\t(80000 , 0)\n"));
}

TEST_F(GdsOut, ALongLayerWrittenInPiecesIsTheSameBytesAndMessagesAsInOne)
{
    // Shapes of every kind, most of them written as they are and some cut, reported or skipped, with nets
    // and devices of names that fit a property and of names that do not.
    cdb::cellView& cell = view("A");
    cdb::net* shortNet = cell.dbCreateNet("n1");
    // Too long for a property value, as is the device name of 127 letters below, so both draw a
    // message.
    cdb::net* longNet = cell.dbCreateNet(std::string(130, 'n'));
    std::vector<Point> many;
    // A saw of 700 points with teeth 5 high. As a polygon it closes from (6990, 5) straight to (0,
    // 0), an edge that cuts through the teeth. `closedMany` goes round underneath instead, which
    // makes 702 points and no crossing.
    for (int i = 0; i < 700; ++i)
        many.push_back({i * 10, i % 2 == 0 ? 0 : 5});
    const std::vector<Point> comb(many.begin(), many.begin() + 250);
    const std::vector<Point> closedMany = [&] {
        std::vector<Point> outline = many;
        outline.push_back({6990, -100});
        outline.push_back({0, -100});
        return outline;
    }();
    using Make = std::function<cdb::shape*(Point)>;
    // The position in this list is the kind drawn below, so the fifteen entries must stay in step
    // with the fifteen weights there. The weights add up to 143, so a kind of weight 1 comes up
    // about 21 times in 3,000 shapes.
    const std::vector<Make> makes = {
        [&](Point at) -> cdb::shape* {
            return cell.dbCreateRect({at.x, at.y, at.x + 10, at.y + 20}, metal);
        },
        [&](Point at) -> cdb::shape* {
            const Point l[] = {at,
                               {at.x + 30, at.y},
                               {at.x + 30, at.y + 10},
                               {at.x + 10, at.y + 10},
                               {at.x + 10, at.y + 30},
                               {at.x, at.y + 30}};
            return cell.dbCreatePolygon(l, metal);
        },
        [&](Point at) -> cdb::shape* {
            const Point box[] = {at, {at.x, at.y + 5}, {at.x + 5, at.y + 5}, {at.x + 5, at.y}};
            return cell.dbCreatePolygon(box, metal);
        },
        [&](Point at) -> cdb::shape* {
            const Point wire[] = {at, {at.x + 100, at.y}, {at.x + 100, at.y + 40}};
            return cell.dbCreatePath(wire, metal, {20, cdb::PathStyle::HalfWidth});
        },
        [&](Point at) -> cdb::shape* {
            return cell.dbCreateHSeg(at, {at.x + 50, at.y}, metal, {10});
        },
        [&](Point at) -> cdb::shape* {
            return cell.dbCreateVSeg(at, {at.x, at.y + 50}, metal, {10, cdb::PathStyle::Round});
        },
        [&](Point at) -> cdb::shape* {
            return cell.dbCreateLabel(at, "VDD", R90, 2.5, db_TextAlign::CentreBottom, metal);
        },
        [&](Point) -> cdb::shape* { return cell.dbCreatePolygon(many, metal); },
        [&](Point) -> cdb::shape* { return cell.dbCreatePolygon(closedMany, metal); },
        [&](Point) -> cdb::shape* { return cell.dbCreatePath(comb, metal, {4}); },
        [&](Point) -> cdb::shape* { return cell.dbCreatePath(many, metal, {4}); },
        [&](Point at) -> cdb::shape* {
            return cell.dbCreateLabel(at, std::string(70000, 'x'), R0, 1, {}, metal);
        },
        [&](Point at) -> cdb::shape* {
            return cell.dbCreateLine(std::array{at, Point(at.x + 5, at.y + 5)}, metal);
        },
        [&](Point at) -> cdb::shape* { return cell.dbCreateCircle(at, 50, metal); },
        [&](Point at) -> cdb::shape* { return cell.dbCreateArc(at, 40, 20, 0, 90, metal); },
    };
    std::mt19937 random(37);
    // Most shapes are of the first few kinds, as in a layout.
    std::discrete_distribution<size_t> kinds({60, 20, 20, 20, 5, 5, 5, 1, 1, 1, 1, 1, 1, 1, 1});
    for (int i = 0; i < 3000; ++i) {
        cdb::shape* shape = makes[kinds(random)]({i * 100, i % 7 * 100});
        // Each fifth shape has a net, and each fifteenth the one with the long name. The step of
        // 11 for device names falls on other shapes, so some have both properties, some one and
        // many none.
        if (i % 5 == 0)
            shape->setNet(i % 3 == 0 ? longNet : shortNet);
        if (i % 11 == 0)
            shape->dbAddProp("devName", i % 2 == 0 ? "M1" : std::string(127, 'd').c_str());
    }
    // A deleted shape is passed over.
    cell.dbDeleteObj(*cell.shapes(metal).begin());

    io::gds::WriteOptions options = plainOptions();
    options.netAttr = 7;
    options.devAttr = 8;
    // Polygons and paths of more than 600 points are cut, or else written with a warning.
    for (const size_t maxVertices : {600, 8191}) {
        options.maxVertices = maxVertices;
        // A piece of 1 << 20 objects holds the whole layer, so this write is the reference for the
        // others.
        const auto [whole, wholeMessages] = writtenInPieces(options, 1 << 20);
        // These checks make sure that the awkward shapes were drawn and reported. Without them,
        // the comparison of messages could pass on two empty texts.
        EXPECT_THAT(wholeMessages, HasSubstr(maxVertices == 600 ? "Splitting polygon with 702 vertices"
                                                                : "Polygon with 702 vertices written"));
        EXPECT_THAT(wholeMessages, HasSubstr(maxVertices == 600 ? "Splitting path with 700 vertices"
                                                                : "Path with 700 vertices written"));
        EXPECT_THAT(wholeMessages, HasSubstr("Path with 250 vertices written"));
        EXPECT_THAT(wholeMessages, HasSubstr("Attempt to write net name nnnn"));
        EXPECT_THAT(wholeMessages, HasSubstr("Attempt to write device name dddd"));
        EXPECT_THAT(wholeMessages, HasSubstr("Label xxxxxxxx"));
        // From one shape per piece, where each message falls in a piece of its own, to 100, where
        // a piece mixes kinds. The order of the output must not depend on it.
        for (const size_t shapesPerPiece : {1, 2, 7, 100}) {
            const auto [pieces, messages] = writtenInPieces(options, shapesPerPiece);
            // Not EXPECT_EQ: the texts are long.
            EXPECT_TRUE(pieces == whole) << shapesPerPiece << " " << maxVertices;
            EXPECT_TRUE(messages == wholeMessages) << shapesPerPiece << " " << maxVertices;
        }
    }
}

TEST_F(GdsOut, ManyPlacementsWrittenInPiecesAreTheSameBytesAndMessagesAsInOne)
{
    // The skeleton of the hierarchy has the placements of LEAF, which places a cell, but not those of EMPTY.
    view("DOT").dbCreateRect({0, 0, 1, 1}, metal);
    view("LEAF").dbCreateInst(view("DOT").masterName(), {0, 0}, R0);
    view("EMPTY").dbCreateRect({0, 0, 10, 10}, metal);
    cdb::cellView& top = view("TOP");
    const auto leaf = view("LEAF").masterName();
    std::mt19937 random(7);
    // Draws an orientation by number, which relies on R0 to MYR90 being consecutive values of the
    // enumeration.
    std::uniform_int_distribution<int> orients(R0, MYR90);
    for (int i = 0; i < 2000; ++i) {
        const Point at{i * 20, i % 9 * 20};
        const auto orient = orient_t(orients(random));
        // Each special case comes up 50 times in the 2,000 rounds, spread among plain placements,
        // so that small pieces begin and end at and around them.
        switch (i % 40) {
        case 3: // Scaled
            top.dbCreateInst(leaf, at, orient, 2.5);
            break;
        case 7: // An array that a record holds, and one that is split
            top.dbCreateArray(leaf, at, orient, 1,
                              {.rows = 3, .columns = 4, .rowPitch = 30, .columnPitch = 40});
            top.dbCreateArray(leaf, at, R0, 1,
                              {.rows = 1, .columns = 40000, .rowPitch = 0, .columnPitch = 2});
            break;
        case 11: // An array beyond the range of coordinates
            top.dbCreateArray(leaf, at, R0, 1,
                              {.rows = 1, .columns = 3, .rowPitch = 5, .columnPitch = INT_MAX / 2});
            break;
        case 13: // Unbound
            top.dbCreateInst({"work", "GONE", "layout"}, at, orient);
            break;
        case 17: // Of a master without placements
            top.dbCreateInst(view("EMPTY").masterName(), at, orient);
            break;
        case 19: // With a name too long for a property
            // The number at the end keeps the names distinct, while the 130 letters before it make
            // each one too long.
            top.dbCreateInst(leaf, at, orient, 1, std::string(130, 'i') + std::to_string(i));
            break;
        default:
            top.dbCreateInst(leaf, at, orient);
        }
    }
    lib().dbBindInstMasters();

    for (const bool skeleton : {false, true}) {
        io::gds::WriteOptions options = plainOptions();
        options.instAttr = 9;
        // Asks for the placements alone. This run takes the same special cases, so the four
        // messages checked below are expected in both modes.
        if (skeleton)
            options.layers.outputLayer = cdb::Layer::Instances;
        const auto [whole, wholeMessages] = writtenInPieces(options, 1 << 20);
        EXPECT_THAT(wholeMessages, HasSubstr("Unbound inst"));
        EXPECT_THAT(wholeMessages, HasSubstr("Splitting array"));
        EXPECT_THAT(wholeMessages, HasSubstr("exceeds the coordinate range"));
        EXPECT_THAT(wholeMessages, HasSubstr("Attempt to write inst name iiii"));
        for (const size_t shapesPerPiece : {1, 3, 50}) {
            const auto [pieces, messages] = writtenInPieces(options, shapesPerPiece);
            EXPECT_TRUE(pieces == whole) << shapesPerPiece << " " << skeleton;
            EXPECT_TRUE(messages == wholeMessages) << shapesPerPiece << " " << skeleton;
        }
    }
}

TEST_F(GdsOut, AnUnmappedPartOfAMultiPartPathLeavesTheOthers)
{
    // Made by name without GDS numbers, so the writer has nothing to map it to.
    const int bare = tech().createLayer("bare", "drawing");
    lib().addMPPLayer("ring", {.width = 20, .layer = metal});
    lib().addMPPLayer("ring", {.width = 10, .layer = bare});
    lib().addMPPLayer("ring", {.width = 4, .length = 4, .space = 6, .layer = cut});
    view("A").dbCreateMPP("ring", std::array{Point(0, 0), Point(200, 0)});
    // `written` itself checks that the run succeeds, so the missing mapping may be no more than a
    // warning.
    const std::string records = written();
    EXPECT_THAT(lastRun.err, HasSubstr("warning: No GDS mapping for layer bare drawing\n"));
    EXPECT_THAT(records, HasSubstr("\t\tLayer : 1\n"));
    EXPECT_THAT(records, HasSubstr("\t\tLayer : 2\n"));
}

TEST_F(GdsOut, ArcPointsRunFromTheStartOverTheSpan)
{
    // An ellipse with radii 1000 and 500 that starts at 90 degrees and spans 135, so the last
    // angle is 90 + 135 = 225, not 135.
    view("A").dbCreateArc({0, 0}, 1000, 500, 90, 135, metal);
    const std::string path = tempPath("arc.gds");
    ASSERT_THAT(runSteps({"write-gds", path, "library", "back", "read-gds", path}), Succeeds());
    const cdb::cellView& back = *db::getLibByName("back")->dbFindCellViewByName("A", "layout");
    const cdb::shape* arc =
        *back.shapes(db::getLibByName("back")->tech()->getLayerNum({1, 0}, false)).begin();
    // The arc was written as a path along its curve and comes back as one, which is what the cast
    // relies on.
    const cdb::PointSpan points = static_cast<const cdb::path*>(arc)->points();
    ASSERT_GE(points.size(), 3U);
    EXPECT_NEAR(points.front().x, 0, 1);
    EXPECT_NEAR(points.front().y, 500, 1);
    // The end at 225 degrees is (1000 * cos 225, 500 * sin 225), about (-707, -353). The margin of
    // 1 allows for rounding to whole units.
    EXPECT_NEAR(points.back().x, -707, 1);
    EXPECT_NEAR(points.back().y, -353, 1);
    // Counter-clockwise, from 90 degrees to 225.
    const auto degreesOf = [](Point point) {
        // Doubling y turns the ellipse into a circle, so that the angle is the one the arc was
        // given in. Negative results are moved up by a full turn: the end point gives -135, hence
        // 225, and the angles rise without a jump along the arc.
        const double degrees = std::atan2(2.0 * point.y, point.x) * 180 / std::numbers::pi;
        return degrees < 0 ? degrees + 360 : degrees;
    };
    for (size_t i = 1; i < points.size(); ++i) {
        EXPECT_GT(degreesOf(points[i]), degreesOf(points[i - 1])) << points[i];
        // Half a degree above the end, as rounded coordinates can put the last point slightly past
        // 225.
        EXPECT_LT(degreesOf(points[i]), 225.5) << points[i];
    }
}

} // namespace
} // namespace test::gds
