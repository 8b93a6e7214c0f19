/*
 * Builds small GDSII streams in memory, writes them to files, runs the read-gds step on them and
 * checks the exit status, the messages and the database that results. Well-formed structures go
 * through the fixture's read, which wraps them in a library, while streams with broken or unusual
 * framing go straight to readFile. The database outlives a single read, so tests that loop over
 * cases close the libraries between them; otherwise a cell A of one case would meet the A of the
 * one before. The clean-up tests need no database: they call compressPoly directly and compare it
 * with a slow rescan or with outlines written out by hand.
 */
#include "tests/support/support.h"
#include "tests/support/window.h"
#include "tests/translators/gds/gdsBytes.h"
#include "translators/gds/gdsCleanUp.h"

#include <QProgressBar>
#include <QToolButton>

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

// The fixture of the tests that read files. Its helpers look at the database as the last read left
// it, so they must be called before the libraries are closed again.
struct GdsIn : DbTest {
    /// Reads a library of these structures with the options of `read-gds`.
    Outcome read(const Gds& structures, const Strings& options = {})
    {
        // The default units of library apply, 0.001 user units and 1e-9 metres, so a coordinate of
        // 1 in a test is one nanometre and 1000 of them make a micron.
        return readFile(writeFile("in.gds", library(structures).bytes), options);
    }

    static Outcome readFile(const std::string& path, const Strings& options = {})
    {
        // The path has to follow the step name directly; the options come after it.
        Strings steps = {"read-gds", path};
        steps.insert(steps.end(), options.begin(), options.end());
        return runSteps(steps);
    }

    // Takes the layer number of the stream with data type 0, not the number the database uses. The
    // result is a snapshot, so it can be indexed and counted like any vector.
    static std::vector<cdb::shape*> shapesOn(int16_t layer, std::string_view cell = "A")
    {
        // A layer that is not known gives a negative number here, which becomes an empty list
        // instead of being passed on to shapes. A test that then calls at(0) fails with an
        // exception.
        const int number = tech().getLayerNum({layer, 0}, false);
        return number < 0 ? std::vector<cdb::shape*>() : view(cell).shapes(number).snapshot();
    }

    /// How many lines of the messages hold `part`.
    static size_t linesWith(const Outcome& outcome, const std::string& part)
    {
        // Occurrences are what is counted, so a line that holds the text twice counts twice.
        // Callers pass text that a message has once, such as its "warning: " prefix.
        size_t count = 0;
        for (size_t at = outcome.err.find(part); at != std::string::npos; at = outcome.err.find(part, at + 1))
            ++count;
        return count;
    }

    static std::vector<Point> outlineOf(const cdb::shape* shape)
    {
        // The cast is not checked, so the shape must be a polygon; a path or a label must not be
        // passed.
        const cdb::Outline points = static_cast<const cdb::polygon*>(shape)->points();
        return {points.begin(), points.end()};
    }
};

/// A library with an element of every kind, to be damaged.
Gds everyKind()
{
    // The cut test and the corruption test both walk over each byte of this stream and read it
    // again every time, so whatever is added here lengthens both of them.
    return library({
        structure("B", {square(1, 0, 0, 10)}),
        structure(
            "A",
            {
                square(1, 0, 0, 100),
                element(PATH,
                        {shorts(LAYER, {2}), shorts(DATATYPE, {0}), shorts(PATHTYPE, {4}), longs(WIDTH, {10}),
                         longs(BGNEXTN, {3}), longs(ENDEXTN, {4}), xy({{0, 0}, {50, 0}, {50, 50}})}),
                element(BOX, {shorts(LAYER, {3}), shorts(BOXTYPE, {0}),
                              xy({{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}})}),
                element(TEXT, {shorts(LAYER, {4}), shorts(TEXTTYPE, {0}), shorts(PRESENTATION, {5}),
                               xy({{1, 2}}), text(STRING, "VDD")}),
                sref("B", 5, 5, {shorts(STRANS, {0x8000}), reals(ANGLE, {90})}),
                element(AREF, {text(SNAME, "B"), shorts(COLROW, {3, 2}), xy({{0, 0}, {300, 0}, {0, 200}})}),
            }),
    });
}

TEST_F(GdsIn, EveryCutOfAStreamIsAnError)
{
    const std::string whole = everyKind().bytes;
    // The undamaged stream must read well first, or the failures below would prove nothing about
    // the cuts.
    ASSERT_THAT(readFile(writeFile("whole.gds", whole)), Succeeds());
    // Sizes run from 0, an empty file, to one byte less than the whole, where only the last byte
    // of the closing ENDLIB record is gone.
    for (size_t size = 0; size < whole.size(); ++size) {
        db::closeLibs();
        const Outcome outcome = readFile(writeFile("cut.gds", whole.substr(0, size)));
        EXPECT_THAT(outcome, ExitsWith(1)) << size;
        EXPECT_THAT(outcome.err, HasSubstr("error: ")) << size;
    }
    // The command ends the same way, with the position of the fault.
    const Outcome outcome = runLayoutio({"read-gds", writeFile("cut.gds", whole.substr(0, 100))});
    // The first 100 bytes end on a border between records: HEADER takes 6, BGNLIB 28, LIBNAME 8,
    // UNITS 20, BGNSTR 28, STRNAME 6 and BOUNDARY 4. No record is torn, so the message speaks of
    // the missing ENDLIB.
    EXPECT_THAT(outcome, ExitsWith(1));
    EXPECT_THAT(outcome.err, HasSubstr("error: Bad GDS data at byte 100: the data ends before ENDLIB"));
}

TEST_F(GdsIn, ImpossibleRecordsAreErrors)
{
    // These 6 bytes serve twice: in front of the broken records, so that the stream is recognised
    // at all, and as the length to cut off for the case that begins with BGNLIB.
    const std::string header = shorts(HEADER, {600}).bytes;
    // The first two cases give record lengths of 0 and 2, although the header alone takes 4 bytes.
    // A reader that stepped on by a length of 0 would never advance. The strings with zero bytes
    // are built with an explicit size, since a plain literal would end at the first zero. In the
    // OASIS case "1.0" is a separate string because a digit right after \x03 would be taken into
    // the escape.
    const struct {
        std::string bytes;
        const char* fault;
    } cases[] = {
        {header + std::string("\0\0\x08\0", 4), "a record is shorter than its header"},
        {header + std::string("\0\x02\x08\0", 4), "a record is shorter than its header"},
        {library(structure("A", {none(BOUNDARY), none(ENDSTR)})).bytes, "a record of type 7 is out of place"},
        {library(structure("A", {none(PATH), none(BGNSTR)})).bytes, "a record of type 5 is out of place"},
        {library({}).bytes.substr(header.size()),
         "this is not a GDSII stream: it does not begin with a HEADER record"},
        {"%SEMI-OASIS\r\n\x01\x03" + std::string("1.0"), "this is an OASIS file, not a GDSII stream"},
        {runProgram({"gzip", "-c", writeFile("plain.gds", library({}).bytes)}).out,
         "this is no GDSII stream but gzip; a name that ends in .gz is read through gzip"},
        {"", "the file is empty, so it is no GDSII stream"},
        {library(structure("A", {element(SREF, {text(SNAME, "B"), raw(STRANS, "")})})).bytes,
         "Record length 0 != 2 in gdsReadStrans"},
    };
    for (const auto& c : cases) {
        db::closeLibs();
        const Outcome outcome = readFile(writeFile("bad.gds", c.bytes));
        EXPECT_THAT(outcome, ExitsWith(1)) << c.fault;
        EXPECT_THAT(outcome.err, HasSubstr(c.fault));
    }
}

TEST_F(GdsIn, NoCorruptionCrashesOrHangs)
{
    const std::string whole = everyKind().bytes;
    // The seed is fixed, so a failure comes back at the same byte and with the same value on the
    // next run.
    std::mt19937 random(7);
    for (size_t at = 0; at < whole.size(); ++at) {
        for (int round = 0; round < 4; ++round) {
            // Each round starts from the whole stream again, so exactly one position is
            // overwritten at a time and damage does not add up.
            std::string damaged = whole;
            // The cast keeps the low 8 bits of the random number. That can be the value already
            // there, in which case the stream is still good.
            damaged[at] = static_cast<char>(random());
            db::closeLibs();
            const Outcome outcome = readFile(writeFile("damaged.gds", damaged));
            // Both statuses are accepted, since a changed coordinate or letter still makes a valid
            // stream. What counts is that the read comes back with one of them; the offset tells
            // which byte was hit.
            EXPECT_THAT(outcome.status, testing::AnyOf(0, 1)) << at;
        }
    }
}

TEST_F(GdsIn, HandlersReadNoFurtherThanTheirRecords)
{
    // Each element has a record that is too long or too short; the square after it must be read as it is.
    const std::string longShort = std::string(4, '\0');
    // The second member is the message expected for the bad record. A COLROW of 2 bytes lacks its
    // second number, so its array counts as one without COLROW; an ENDEL with the data "ab" is
    // reported with 2 bytes left over in record 17.
    const std::pair<Gds, const char*> cases[] = {
        {boundary(1, {{0, 0}, {9, 0}, {0, 9}}, raw(LAYER, longShort)), "record length != 2 in gdsReadLayer"},
        {element(PATH, {shorts(LAYER, {1}), raw(WIDTH, std::string("\0\x05", 2)), xy({{0, 0}, {9, 0}})}),
         "Record length 2 != 4 in gdsReadPathWidth"},
        {element(PATH, {shorts(LAYER, {1}), raw(PATHTYPE, longShort), xy({{0, 0}, {9, 0}})}),
         "Record length 4 != 2 in gdsReadPathType"},
        {sref("B", 0, 0, raw(MAG, std::string(12, '\0'))), "Record length 12 != 8 in gdsReadMag"},
        {sref("B", 0, 0, raw(ANGLE, std::string(4, '\0'))), "Record length 4 != 8 in gdsReadAngle"},
        {sref("B", 0, 0, raw(STRANS, longShort)), "Record length 4 != 2 in gdsReadStrans"},
        {element(TEXT, {shorts(LAYER, {1}), raw(PRESENTATION, longShort), xy({{0, 0}}), text(STRING, "a")}),
         "Record length 4 != 2 in gdsReadPresentation"},
        {element(AREF,
                 {text(SNAME, "B"), raw(COLROW, std::string("\0\x01", 2)), xy({{0, 0}, {1, 0}, {0, 1}})}),
         "AREF without COLROW skipped in cell A"},
        {{none(BOUNDARY), shorts(LAYER, {1}), xy({{0, 0}, {9, 0}, {0, 9}}), raw(ENDEL, "ab")},
         "readGds : 2 bytes remaining in record 17"},
    };
    for (const auto& [broken, message] : cases) {
        db::closeLibs();
        // The square on layer 9 is the probe: if the handler of the broken record took too many or
        // too few bytes, the records after it would be misread and the square lost or moved. B
        // comes last and gives the placements a master.
        const Outcome outcome = read({structure("A", {broken, square(9, 0, 0, 10)}), structure("B", {})});
        EXPECT_THAT(outcome.err, HasSubstr(message));
        // This has to stop the test, because the next line indexes the list.
        ASSERT_EQ(shapesOn(9).size(), 1U) << message;
        EXPECT_EQ(shapesOn(9)[0]->bBox(), Rect(0, 0, 10, 10)) << message;
    }
}

TEST_F(GdsIn, YearsBecomeTwoDigits)
{
    // The stored value is the year modulo 100: 124, counted from 1900, and 2024, written in full,
    // both become 24, while 100 becomes 0.
    const struct {
        int year;
        uint8_t stored;
    } cases[] = {{124, 24}, {2024, 24}, {99, 99}, {100, 0}, {1999, 99}, {26, 26}};
    for (const auto& c : cases) {
        db::closeLibs();
        // The stream is spelt out because library and structure offer no way to set the year.
        const Gds file = {
            shorts(HEADER, {600}), dates(BGNLIB, c.year), text(LIBNAME, "L"), reals(UNITS, {0.001, 1e-9}),
            dates(BGNSTR, c.year), text(STRNAME, "A"),    none(ENDSTR),       none(ENDLIB)};
        ASSERT_THAT(readFile(writeFile("in.gds", file.bytes)), Succeeds());
        // Of the twelve numbers in the record the first six are the creation date and the last six
        // the modification date, so a swap of the two would show in the month.
        EXPECT_EQ(lib().createDate, (cdb::Date{c.stored, 3, 4, 5, 6, 7})) << c.year;
        EXPECT_EQ(lib().modDate, (cdb::Date{c.stored, 8, 9, 10, 11, 12})) << c.year;
        EXPECT_EQ(view("A").createDate()[0], c.stored) << c.year;
    }
}

TEST_F(GdsIn, NamesKeepTheirPrintableBytesInTheCaseAsked)
{
    // In the first case the space stays, while the tab, the byte E9 and the DEL character 7F are
    // dropped, which leaves "X YZ". The other two change the case of the letters and leave the
    // digit alone.
    const struct {
        std::string inFile;
        const char* mode;
        const char* read;
    } cases[] = {
        {"X Y\tZ\xe9\x7f", "keep", "X YZ"},
        {"nand2", "upper", "NAND2"},
        {"NAND2", "lower", "nand2"},
    };
    for (const auto& c : cases) {
        db::closeLibs();
        ASSERT_THAT(read(structure(c.inFile, {}), {"--case", c.mode}), Succeeds());
        EXPECT_THAT(namesOf(lib().cells()), ElementsAre(c.read));
    }
}

TEST_F(GdsIn, UnitsAreTakenOrScaledTo)
{
    // Units per micron are one over the user unit, so 0.0005 gives 2000. When the file's units are
    // not taken, coordinates are scaled to the library's: 100 steps of 0.5 nm end at 50, and 100
    // steps of 10 nm end at 1000. A user unit of 1e-5 would mean 100000 units per micron; it is
    // refused and 1000 is used.
    const struct {
        double userUnit, metres;
        bool fileUnits;
        int dbuPerUU;
        double libraryMetres;
        int squareEnd;
        const char* message;
    } cases[] = {
        {0.001, 1e-9, true, 1000, 1e-9, 100, "GDS User units are microns\n"},
        {1e-5, 1e-9, true, 1000, 1e-9, 100, "Bad user units - setting to 1000\n"},
        {0.0005, 5e-10, true, 2000, 5e-10, 100, "GDS Database units per user unit are 2000\n"},
        {0.0005, 5e-10, false, 1000, 1e-9, 50, "GDS units 2000 greater than library units 1000"},
        {0.01, 1e-8, false, 1000, 1e-9, 1000, "Library dbuPerUU is 1000, scale factor set to 10.000000\n"},
    };
    for (const auto& c : cases) {
        db::closeLibs();
        const std::string path =
            writeFile("in.gds", library(structure("A", {square(1, 0, 0, 100)}), c.userUnit, c.metres).bytes);
        const Outcome outcome = readFile(path, {c.fileUnits ? "--file-units" : "--no-file-units"});
        EXPECT_THAT(outcome.err, HasSubstr(c.message));
        // The unit count, the metres and the square are checked together, because a change to the
        // units without the matching change to the coordinates would alter the real size of the
        // layout.
        EXPECT_EQ(lib().dbuPerUU(), c.dbuPerUU) << c.message;
        EXPECT_DOUBLE_EQ(lib().metresPerDbu, c.libraryMetres) << c.message;
        EXPECT_EQ(shapesOn(1).at(0)->bBox(), Rect(0, 0, c.squareEnd, c.squareEnd)) << c.message;
    }
}

/// A small hierarchy with coordinates in steps of `k`, in a file of 500 k units per micron: the same design
/// whatever `k` is.
std::string sameDesign(int k)
{
    // Each length is a multiple of k, the path's width and its extensions included, so k cancels
    // against the units given to library. From the path's begin extension to its outer edge the
    // leaf spans -2k to 42k in x.
    const Gds leaf = structure(
        "LEAF", {square(1, 0, 0, 10 * k), boundary(2, {{0, 0}, {20 * k, 0}, {0, 10 * k}, {0, 0}}),
                 element(PATH, {shorts(LAYER, {3}), shorts(DATATYPE, {0}), shorts(PATHTYPE, {4}),
                                longs(WIDTH, {4 * k}), longs(BGNEXTN, {2 * k}), longs(ENDEXTN, {3 * k}),
                                xy({{0, 30 * k}, {40 * k, 30 * k}, {40 * k, 60 * k}})})});
    // The array spans 120k over 2 columns and 210k over 3 rows, so its pitches are 60k and 70k and
    // divide evenly for each k.
    const Gds top =
        structure("TOP", {sref("LEAF", 100 * k, 50 * k), square(1, 7 * k, 9 * k, 5 * k),
                          element(AREF, {text(SNAME, "LEAF"), shorts(COLROW, {2, 3}),
                                         xy({{-200 * k, 0}, {-80 * k, 0}, {-200 * k, 210 * k}})})});
    // With k = 2 this is a user unit of 0.001 and a step of 1 nm; with k = 4 both are halved while
    // the coordinates double.
    return library({leaf, top}, 0.002 / k, 2e-9 / k).bytes;
}

TEST_F(GdsIn, ASecondFileOfOtherUnitsLeavesTheFirstAtItsSize)
{
    // In the first two rows the second file is finer by a factor of 2, so the library takes its
    // units and what it already holds is scaled up. In the last two it keeps the units of the
    // first file and reports an error, yet the second view still comes out equal: with 2 then 3,
    // the coordinate 21 of the second file becomes 14.
    const struct {
        int first, second;
        int status, dbuPerUU;
        const char* error;
    } cases[] = {
        {2, 4, 0, 2000, nullptr},
        {4, 8, 0, 4000, nullptr},
        {4, 2, 1, 2000, "what it holds cannot be rescaled exactly to 1000"},
        {2, 3, 1, 1000, "what it holds cannot be rescaled exactly to 1500"},
    };
    for (const auto& c : cases) {
        db::closeLibs();
        const std::string a = writeFile("a.gds", sameDesign(c.first));
        const std::string b = writeFile("b.gds", sameDesign(c.second));
        // The two files go into views a and b of the same cells. With --keep-going the comparison
        // still runs in the rows where the second read reports an error.
        const Outcome outcome = runSteps({"--keep-going", "read-gds", a, "--view", "a", "read-gds", b,
                                          "--view", "b", "compare", "work/TOP/a", "work/TOP/b", "--flat"});
        EXPECT_THAT(outcome, ExitsWith(c.status)) << c.first << " then " << c.second;
        EXPECT_EQ(outcome.out, "differences=0\n") << c.first << " then " << c.second;
        EXPECT_EQ(lib().dbuPerUU(), c.dbuPerUU);
        EXPECT_EQ(view("TOP", "a").bBox(), view("TOP", "b").bBox());
        // In steps of k the top cell reaches from -202, the left edge of the array, to 142, the
        // right edge of the single placement, so it is 344 wide. At 1000 units per micron that is
        // 688.
        EXPECT_EQ(view("TOP", "a").bBox().width(), int64_t(344) * c.dbuPerUU / 500);
        EXPECT_THAT(outcome.err, c.error ? testing::Matcher<std::string>(HasSubstr(c.error))
                                         : Not(HasSubstr("Library work keeps")));
    }
}

TEST_F(GdsIn, SenselessUnitsAreReportedAndNotTaken)
{
    // The last pair is positive and finite in both members, so a test for zero or a sign alone
    // would let it through.
    for (const auto& [userUnit, metres] :
         {std::pair(0.0, 1e-9), std::pair(-0.001, 1e-9), std::pair(0.001, 0.0), std::pair(0.001, -1e-9),
          std::pair(1e300, 1e-300)}) {
        db::closeLibs();
        const std::string path =
            writeFile("in.gds", library(structure("A", {square(1, 0, 0, 100)}), userUnit, metres).bytes);
        const Outcome outcome = readFile(path);
        // The status reports the bad units, yet the shapes are still read: the checks below find
        // the square at its coordinates in the file, with 1000 units per micron.
        EXPECT_THAT(outcome, ExitsWith(1));
        EXPECT_THAT(outcome.err, HasSubstr("are ignored"));
        EXPECT_EQ(lib().dbuPerUU(), 1000);
        EXPECT_EQ(lib().metresPerDbu, 1e-9);
        EXPECT_EQ(shapesOn(1).at(0)->bBox(), Rect(0, 0, 100, 100));
    }
}

TEST_F(GdsIn, OffsetsCountWhenEitherIsLargeEnough)
{
    // Offsets are given in microns, 1000 units each. One of 0.0004 is 0.4 of a unit and comes to
    // 0, but must not keep the other axis from moving; -0.0015 is -1.5 units and comes to -1.
    const struct {
        const char *x, *y;
        Point corner;
    } cases[] = {
        {"-5", "0", {-5000, 0}},    {"0", "-2", {0, -2000}},   {"0.0004", "0", {0, 0}},
        {"0.0004", "1", {0, 1000}}, {"-0.0015", "0", {-1, 0}},
    };
    for (const auto& c : cases) {
        db::closeLibs();
        ASSERT_THAT(read(structure("A", {square(1, 0, 0, 10)}), {"--x-offset", c.x, "--y-offset", c.y}),
                    Succeeds());
        // The square starts at the origin, so its lower left corner is the applied offset itself.
        EXPECT_EQ(shapesOn(1).at(0)->bBox().lowerLeft(), c.corner) << c.x << " " << c.y;
    }
}

TEST_F(GdsIn, ScalingAllowsForNoiseButNotForRounding)
{
    const auto path = [](int x, int width) {
        return element(PATH, {shorts(LAYER, {1}), longs(WIDTH, {width}), xy({{x, 0}, {x, 100}})});
    };
    // The products are whole numbers in exact arithmetic but not always in binary: 0.29 * 100
    // comes out just below 29, and cutting off its fraction would give 28. Such noise must cause
    // neither a wrong value nor a warning. The row with -7 covers the negative side.
    const struct {
        const char* scale;
        int x, width;
        int scaledX, scaledWidth;
    } exact[] = {
        {"1.1", 30, 10, 33, 11},
        {"0.29", 100, 100, 29, 29},
        {"0.07", 100, 300, 7, 21},
        {"3", -7, 4, -21, 12},
    };
    for (const auto& c : exact) {
        db::closeLibs();
        const Outcome outcome = read(structure("A", {path(c.x, c.width)}), {"--scale", c.scale});
        ASSERT_THAT(outcome, Succeeds()) << c.scale;
        const auto* wire = static_cast<const cdb::path*>(shapesOn(1).at(0));
        EXPECT_EQ(wire->points()[0].x, c.scaledX) << c.scale;
        EXPECT_EQ(wire->width(), c.scaledWidth) << c.scale;
        EXPECT_EQ(linesWith(outcome, "warning: "), 0U) << c.scale;
    }

    db::closeLibs();
    // Half of 3 is 1.5, a real loss, so the coordinate is reported as an error; the width of 10
    // halves exactly and adds nothing.
    const Outcome outcome = read(structure("A", {path(3, 10)}), {"--scale", "0.5"});
    EXPECT_THAT(outcome, ExitsWith(1));
    EXPECT_THAT(outcome.err, HasSubstr("Rounding occuring while scaling X data."));
    db::closeLibs();
    // Here x halves exactly to 1 and the width of 3 is what has to be rounded. That is a warning,
    // so the read still succeeds.
    const Outcome rounded = read(structure("A", {path(2, 3)}), {"--scale", "0.5"});
    EXPECT_THAT(rounded, Succeeds());
    EXPECT_EQ(linesWith(rounded, "warning: Rounding occuring while scaling path width\n"), 1U);
}

TEST_F(GdsIn, BoundariesRunCounterClockwiseFromTheLowerLeft)
{
    const std::vector<Point> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The first two rows run clockwise from the upper right, with and without the closing point.
    // The fourth has a point in the middle of an edge and a repeated corner, both of which go. The
    // side of 65536 gives an area of 2^32, which a 32-bit sum would hold as 0 and so lose the
    // direction.
    const struct {
        Gds element;
        std::vector<Point> outline;
    } cases[] = {
        {boundary(1, {{10, 10}, {10, 0}, {0, 0}, {0, 10}, {10, 10}}), square},
        {boundary(1, {{10, 10}, {10, 0}, {0, 0}, {0, 10}}), square},
        {boundary(1, {{0, 0}, {10, 0}, {0, 10}}), {{0, 0}, {10, 0}, {0, 10}}},
        {boundary(1, {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 0}}), square},
        {boundary(1, {{0, 0}, {65536, 0}, {65536, 65536}, {0, 65536}, {0, 0}}),
         {{0, 0}, {65536, 0}, {65536, 65536}, {0, 65536}}},
        // A second XY record goes on where the first ended.
        {element(BOUNDARY, {shorts(LAYER, {1}), xy({{0, 0}, {10, 0}}), xy({{10, 10}, {0, 10}, {0, 0}})}),
         square},
        // A box stays a polygon.
        {element(BOX, {shorts(LAYER, {1}), shorts(BOXTYPE, {0}),
                       xy({{0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}})}),
         square},
    };
    for (const auto& c : cases) {
        db::closeLibs();
        ASSERT_THAT(read(structure("A", {c.element})), Succeeds());
        ASSERT_EQ(shapesOn(1).size(), 1U);
        // Even a plain square must come out as a polygon; outlineOf on the next line relies on it.
        EXPECT_EQ(shapesOn(1)[0]->kind(), cdb::ObjKind::Polygon);
        EXPECT_EQ(outlineOf(shapesOn(1)[0]), c.outline);
    }
}

TEST_F(GdsIn, ElementsWithoutTheirRecordsAreReportedAndDropped)
{
    // The last two rows have a COLROW with a count of 0. The pitch of an array is its span divided
    // by its count, so such an array has none.
    const std::pair<Gds, const char*> cases[] = {
        {element(BOUNDARY, {shorts(LAYER, {1})}), "BOUNDARY without XY skipped in cell A"},
        {element(PATH, {shorts(LAYER, {1})}), "PATH without XY skipped in cell A"},
        {element(TEXT, {shorts(LAYER, {1}), xy({{0, 0}})}), "TEXT without STRING skipped in cell A"},
        {element(TEXT, {shorts(LAYER, {1}), text(STRING, "t")}), "TEXT without XY skipped in cell A"},
        {element(SREF, {xy({{0, 0}})}), "SREF without SNAME skipped in cell A"},
        {element(AREF, {text(SNAME, "B"), xy({{0, 0}, {1, 0}, {0, 1}})}), "AREF without COLROW skipped"},
        {element(AREF, {text(SNAME, "B"), shorts(COLROW, {1, 1}), xy({{0, 0}, {1, 0}})}),
         "AREF without three points skipped"},
        {element(AREF, {text(SNAME, "B"), shorts(COLROW, {0, 2}), xy({{0, 0}, {0, 0}, {0, 20}})}),
         "AREF of 0 columns and 2 rows skipped in cell A"},
        {element(AREF, {text(SNAME, "B"), shorts(COLROW, {3, 0}), xy({{0, 0}, {30, 0}, {0, 0}})}),
         "AREF of 3 columns and 0 rows skipped in cell A"},
    };
    for (const auto& [broken, message] : cases) {
        db::closeLibs();
        // B is defined so that a missing master cannot be why a placement is dropped, and the
        // square after the broken element shows that reading goes on.
        const Outcome outcome = read({structure("B", {}), structure("A", {broken, square(9, 0, 0, 10)})});
        EXPECT_THAT(outcome, ExitsWith(1));
        EXPECT_THAT(outcome.err, HasSubstr(message));
        // One shape and no instance means that the square came through and the broken element left
        // nothing behind.
        EXPECT_EQ(view("A").getNumShapes(), 1U) << message;
        EXPECT_EQ(view("A").getNumInsts(), 0U) << message;
    }
}

TEST_F(GdsIn, AVertexAtAnEndOfTheRangeSkipsItsShape)
{
    // This is 2^30, halfway to the end of the range, so the large square lies wholly in one far
    // corner of the plane.
    constexpr int far = 1 << 30;
    // INT_MAX and INT_MIN themselves are refused, while INT_MAX - 1 and INT_MIN + 1 are still
    // good. In the first case five points come in over two records, but the message speaks of 4
    // vertices because the closing point is not counted.
    const std::pair<Gds, const char*> cases[] = {
        // The bad vertex in the second XY record of the element.
        {element(BOUNDARY, {shorts(LAYER, {1}), shorts(DATATYPE, {0}), xy({{0, 0}, {10, 0}}),
                            xy({{10, INT_MAX}, {0, 10}, {0, 0}})}),
         "Skipping boundary with 4 vertices with bad vertex (10 2147483647) on layer"},
        {element(PATH,
                 {shorts(LAYER, {1}), shorts(DATATYPE, {0}), longs(WIDTH, {2}), xy({{INT_MIN, 0}, {0, 0}})}),
         "Skipping path with 2 vertices with bad vertex (-2147483648 0) on layer"},
        // Far from the origin, yet within the range.
        {boundary(1, {{far, -far}, {INT_MAX - 1, -far}, {INT_MAX - 1, INT_MIN + 1}, {far, INT_MIN + 1}}),
         nullptr},
    };
    for (const auto& [element, message] : cases) {
        db::closeLibs();
        const Outcome outcome = read({structure("A", {element, square(9, 0, 0, 10)})});
        // Where a message is expected the square on layer 9 stands alone; where none is, the far
        // polygon is there as well.
        EXPECT_EQ(view("A").getNumShapes(), message ? 1U : 2U) << outcome.err;
        if (message)
            EXPECT_THAT(outcome.err, HasSubstr(message));
        else
            EXPECT_THAT(outcome.err, Not(HasSubstr("bad vertex")));
    }
}

TEST_F(GdsIn, OnlyStraightPathsOfTwoPointsAreConverted)
{
    using cdb::ObjKind;
    // Each path is 100 wide, so half of it, 50, is what shows on either side in the boxes below.
    // Both extension records are written for all path types, but the table gives them values other
    // than 0 just for type 4.
    const auto path = [](int type, const Points& points, int begin = 0, int end = 0) {
        return element(PATH, {shorts(LAYER, {1}), shorts(PATHTYPE, {type}), longs(WIDTH, {100}),
                              longs(BGNEXTN, {begin}), longs(ENDEXTN, {end}), xy(points)});
    };
    // Type 2 lengthens each end by half the width, from 0..1000 to -50..1050; type 0 ends flush;
    // type 4 takes its own lengths, here 10 and 30. As segments, the type 4 path stays a path,
    // while as a rectangle it is converted. Bends, diagonals and a path whose two points coincide
    // stay paths too. The diagonal's corners lie 50 / sqrt(2), about 35, out along each axis.
    const struct {
        Gds element;
        const char* conversion;
        ObjKind kind;
        Rect box;
    } cases[] = {
        {path(2, {{0, 0}, {1000, 0}}), "rectangles", ObjKind::Rectangle, {-50, -50, 1050, 50}},
        {path(2, {{1000, 0}, {0, 0}}), "rectangles", ObjKind::Rectangle, {-50, -50, 1050, 50}},
        {path(0, {{0, 0}, {0, 1000}}), "rectangles", ObjKind::Rectangle, {-50, 0, 50, 1000}},
        {path(4, {{0, 0}, {1000, 0}}, 10, 30), "rectangles", ObjKind::Rectangle, {-10, -50, 1030, 50}},
        {path(2, {{0, 0}, {1000, 0}}), "segments", ObjKind::HSeg, {-50, -50, 1050, 50}},
        {path(0, {{0, 0}, {0, 1000}}), "segments", ObjKind::VSeg, {-50, 0, 50, 1000}},
        {path(4, {{0, 0}, {1000, 0}}, 10, 30), "segments", ObjKind::Path, {-10, -50, 1030, 50}},
        {path(0, {{0, 0}, {1000, 0}, {1000, 1000}}), "rectangles", ObjKind::Path, {0, -50, 1050, 1000}},
        {path(0, {{0, 0}, {1000, 1000}}), "rectangles", ObjKind::Path, {-35, -35, 1035, 1035}},
        {path(0, {{0, 0}, {1000, 0}, {1000, 1000}}), "segments", ObjKind::Path, {0, -50, 1050, 1000}},
        {path(1, {{5, 5}, {5, 5}}), "rectangles", ObjKind::Path, {-45, -45, 55, 55}},
    };
    for (const auto& c : cases) {
        db::closeLibs();
        ASSERT_THAT(read(structure("A", {c.element}), {"--paths", c.conversion}), Succeeds());
        ASSERT_EQ(shapesOn(1).size(), 1U);
        EXPECT_EQ(shapesOn(1)[0]->kind(), c.kind) << c.conversion << " " << c.box;
        // The box must be right whether or not the path was converted, since conversion may change
        // the kind of shape but not the area it covers.
        EXPECT_EQ(shapesOn(1)[0]->bBox(), c.box) << c.conversion;
    }
}

TEST_F(GdsIn, ArraySpacingFollowsTheOrientation)
{
    // The expected grid counts columns along x and rows along y, whichever way the array was
    // placed. In the second row the file's 3 columns run up the y axis, so they become 3 rows with
    // a pitch of 300 / 3 = 100, and its 2 rows become columns of 200 / 2. A span in the negative
    // direction gives a negative pitch.
    const struct {
        int angle;
        bool reflected;
        Point columnEnd, rowEnd;
        cdb::Grid expected;
    } cases[] = {
        {0, false, {300, 0}, {0, 200}, {.rows = 2, .columns = 3, .rowPitch = 100, .columnPitch = 100}},
        {0, false, {0, 300}, {200, 0}, {.rows = 3, .columns = 2, .rowPitch = 100, .columnPitch = 100}},
        {90, false, {0, 300}, {-200, 0}, {.rows = 3, .columns = 2, .rowPitch = 100, .columnPitch = -100}},
        {0, false, {-300, 0}, {0, -200}, {.rows = 2, .columns = 3, .rowPitch = -100, .columnPitch = -100}},
        {180, true, {-300, 0}, {0, 200}, {.rows = 2, .columns = 3, .rowPitch = 100, .columnPitch = -100}},
        {270, true, {0, -300}, {200, 0}, {.rows = 3, .columns = 2, .rowPitch = -100, .columnPitch = 100}},
    };
    for (const auto& c : cases) {
        db::closeLibs();
        // COLROW is 3 by 2 in all cases; just the angle, the reflection and the two end points
        // change.
        const Gds array =
            element(AREF, {text(SNAME, "B"), shorts(STRANS, {c.reflected ? 0x8000 : 0}),
                           reals(ANGLE, {double(c.angle)}), shorts(COLROW, {3, 2}),
                           xy({{0, 0}, {c.columnEnd.x, c.columnEnd.y}, {c.rowEnd.x, c.rowEnd.y}})});
        ASSERT_THAT(read({structure("B", {}), structure("A", {array})}), Succeeds());
        EXPECT_EQ(view("A").insts().front()->grid(), c.expected) << c.angle << " " << c.columnEnd;
    }
}

TEST_F(GdsIn, AnArrayBoxCoversEveryElement)
{
    // Three columns over -300 stand at 0, -100 and -200, and two rows over 400 at 0 and 200. With
    // a square of 10 the box runs from -200 to 10 and from 0 to 210, so a box built from the first
    // element and positive pitches alone would be wrong.
    const Gds array =
        element(AREF, {text(SNAME, "B"), shorts(COLROW, {3, 2}), xy({{0, 0}, {-300, 0}, {0, 400}})});
    // A is defined before B, so the size of the array is not known when it is read and has to be
    // worked out once its master has come.
    ASSERT_THAT(read({structure("A", {array}), structure("B", {square(1, 0, 0, 10)})}), Succeeds());
    EXPECT_EQ(view("A").insts().front()->bBox(), Rect(-200, 0, 10, 210));
    EXPECT_EQ(view("A").bBox(), Rect(-200, 0, 10, 210));
}

TEST_F(GdsIn, AnglesAndReflectionsGiveTheOrientation)
{
    // The value 0x8000 is the reflection bit, and the reflection comes before the rotation: with
    // 180 degrees it gives MY. An angle of -90 counts as 270. Angles that are no multiple of 90,
    // even one as close as 89.9999, warn and are read as 0, but the reflection stays, hence MX.
    const struct {
        int strans;
        double angle;
        orient_t orient;
        bool warns;
    } cases[] = {
        {0, 0, R0, false},           {0, 90, R90, false},        {0, -90, R270, false},
        {0, 360, R0, false},         {0x8000, 90, MXR90, false}, {0x8000, 180, MY, false},
        {0x8000, 89.9999, MX, true}, {0, 45, R0, true},
    };
    for (const auto& c : cases) {
        db::closeLibs();
        const Outcome outcome =
            read({structure("B", {}),
                  structure("A", {sref("B", 0, 0, {shorts(STRANS, {c.strans}), reals(ANGLE, {c.angle})})})});
        // An unsupported rotation is a warning, so the status remains that of a good read.
        ASSERT_THAT(outcome, Succeeds());
        EXPECT_EQ(view("A").insts().front()->orient(), c.orient) << c.angle;
        EXPECT_EQ(linesWith(outcome, "warning: Unsupported rotation"), c.warns ? 1U : 0U) << c.angle;
    }
}

TEST_F(GdsIn, AJustificationFieldOf3IsReportedAndReadAs0)
{
    // The horizontal field is in bits 0 and 1, the vertical one in bits 2 and 3.
    constexpr int alignments[16] = {0, 3, 6, 0, 1, 4, 7, 1, 2, 5, 8, 2, 0, 3, 6, 0};
    // A warning is due where either field is 3: at 3, 7 and 11 for the horizontal one, and from 12
    // to 15 for the vertical one. The value 7 is a vertical 1 and a horizontal 3; it is read as 4,
    // so it has the same alignment.
    constexpr bool warns[16] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1};
    Gds texts;
    for (int presentation = 0; presentation < 16; ++presentation) {
        // The value is also put into the text's x position, ten units apart, so that each label
        // can be matched to its value without relying on the order of the shapes.
        texts = {texts,
                 element(TEXT, {shorts(LAYER, {1}), shorts(TEXTTYPE, {0}),
                                bits(PRESENTATION, uint16_t(presentation)), xy({{10 * presentation, 0}}),
                                text(STRING, "T" + std::to_string(presentation))})};
    }
    const std::string source = writeFile("texts.gds", library(structure("A", texts)).bytes);
    const Outcome outcome = readFile(source);
    ASSERT_THAT(outcome, Succeeds());
    ASSERT_EQ(shapesOn(1).size(), 16U);
    for (const cdb::shape* shape : shapesOn(1)) {
        const auto* label = static_cast<const cdb::label*>(shape);
        const int presentation = label->origin().x / 10;
        EXPECT_EQ(int(label->align()), alignments[presentation]) << presentation;
        // The words after the number are needed: without them the search for T1 would also find
        // T10 to T15.
        const std::string warning = "warning: Text T" + std::to_string(presentation) +
                                    " in cell A has a justification of 3, which is read as 0";
        EXPECT_EQ(linesWith(outcome, warning), warns[presentation] ? 1U : 0U) << presentation;
    }
    // KLayout finds what is written again the same as what was read.
    const std::string written = tempPath("written.gds");
    ASSERT_THAT(runSteps({"write-gds", written}), Succeeds());
    EXPECT_TRUE(sameLayout(source, written));

    db::closeLibs();
    // Seven of the sixteen texts have a field of 3. With this limit three of them are reported,
    // followed by a single notice.
    db::m_MaxErrCount = 3;
    const Outcome limited = readFile(source);
    ASSERT_THAT(limited, Succeeds());
    EXPECT_EQ(linesWith(limited, "has a justification of 3"), 3U);
    EXPECT_EQ(linesWith(limited, "warning: Further warnings will be suppressed\n"), 1U);
    // The limit cuts messages and not data: all sixteen labels are still there.
    EXPECT_EQ(view("A").getNumShapes(), 16U);
}

TEST_F(GdsIn, EveryNameOfAnElementIsAppliedAndTheLastOfEachCounts)
{
    // Properties that name nothing are many, and long.
    Gds others;
    // Each pair takes 6 + 1004 bytes, so one block is about a megabyte, and the element below
    // carries it twice. The bytes are appended in place, because building a new list each time
    // would copy the whole block again.
    for (int i = 0; i < 1000; ++i)
        others.bytes += Gds{shorts(PROPATTR, {5}), text(PROPVALUE, std::string(1000, 'x'))}.bytes;
    // Attribute 23 gives the net and 7 the device name. OLD comes first and VDD after the long
    // block, so the net must be VDD, and neither it nor M1 may be lost among the properties around
    // them.
    const Gds named =
        boundary(1, {{0, 0}, {9, 0}, {0, 9}},
                 {shorts(PROPATTR, {23}), text(PROPVALUE, "OLD"), others, shorts(PROPATTR, {23}),
                  text(PROPVALUE, "VDD"), shorts(PROPATTR, {7}), text(PROPVALUE, "M1"), others});
    const Gds placed = sref("B", 0, 0);
    const Gds withName =
        element(SREF, {text(SNAME, "B"), xy({{5, 5}}), shorts(PROPATTR, {23}), text(PROPVALUE, "GND"),
                       shorts(PROPATTR, {102}), text(PROPVALUE, "I7")});
    // One placement has no properties and the other a net and an instance name, which is found
    // again below as I7.
    ASSERT_THAT(read({structure("B", {}), structure("A", {named, placed, withName})}), Succeeds());
    const cdb::shape* shape = shapesOn(1).at(0);
    ASSERT_NE(shape->getNet(), nullptr);
    EXPECT_STREQ(shape->getNet()->name(), "VDD");
    EXPECT_STREQ(shape->dbGetStringProp("devName"), "M1");
    // A net name on an instance makes no net.
    EXPECT_THAT(namesOf(view("A").nets()), ElementsAre("VDD"));
    EXPECT_NE(view("A").dbFindInstByName("I7"), nullptr);
}

TEST_F(GdsIn, AnOverwrittenViewKeepsNothingOfWhatItHad)
{
    const Gds before = structure(
        "A", {square(1, 0, 0, 100), square(2, 0, 0, 100),
              boundary(3, {{0, 0}, {9, 0}, {0, 9}}, {shorts(PROPATTR, {23}), text(PROPVALUE, "VDD")})});
    // This puts three shapes and a net into the cell. The libraries stay open for the second read,
    // since replacing them is what is tested.
    ASSERT_THAT(read(before), Succeeds());
    ASSERT_EQ(view("A").getNumNets(), 1U);
    const Outcome outcome = read(structure("A", {square(1, 0, 0, 10)}));
    ASSERT_THAT(outcome, Succeeds());
    EXPECT_THAT(outcome.err,
                HasSubstr("Cell A view layout already exists in library work, overwriting...\n"));
    EXPECT_EQ(view("A").getNumShapes(), 1U);
    EXPECT_EQ(view("A").getNumNets(), 0U);
    // The old squares were 100 wide, so a box of 10 shows that the bounds were computed anew as
    // well.
    EXPECT_EQ(view("A").bBox(), Rect(0, 0, 10, 10));
}

TEST_F(GdsIn, DuplicateStructuresFollowThePolicy)
{
    // These records stand directly in the structure and not in an element, so they give the cell
    // itself a property w of 0.5.
    const Gds property = {shorts(PROPATTR, {11}), text(PROPVALUE, "w"), shorts(PROPATTR, {15}),
                          text(PROPVALUE, "0.5")};
    const Gds second = structure("A", {property, square(2, 0, 0, 20)});
    // The shape count alone does not tell "ignore" from "overwrite", as both leave one; the
    // property does, because it comes with the second structure. "Merge" leaves the shapes of
    // both, 1 + 1.
    const struct {
        const char* policy;
        size_t shapes;
        bool hasProperty;
    } cases[] = {{"ignore", 1, false}, {"merge", 2, true}, {"overwrite", 1, true}};
    for (const auto& c : cases) {
        db::closeLibs();
        ASSERT_THAT(read(structure("A", {square(1, 0, 0, 10)})), Succeeds());
        ASSERT_THAT(read(second, {"--duplicates", c.policy}), Succeeds());
        EXPECT_EQ(view("A").getNumShapes(), c.shapes) << c.policy;
        EXPECT_EQ(view("A").dbFindProp("w") != nullptr, c.hasProperty) << c.policy;
    }
}

TEST_F(GdsIn, NamesThatCleanIntoOneStayApartAndTheFilesOwnNamesStand)
{
    // Bytes that cannot be printed are dropped, so several names of a file can read alike. A
    // structure whose own name needs no change keeps it even when it comes last, as CLL does in
    // the first row. In the second row the first structure takes the free CLL, and the other must
    // skip CLL_1, which the file uses itself, and becomes CLL_2. A change of case can bring on the
    // same clash.
    const struct {
        std::vector<std::string> names;
        Strings options;
        std::vector<std::string> cells;
    } cases[] = {
        {{"C\xe9LL", "C\xe8LL", "C\xeaLL", "C\xebLL", "CLL"},
         {},
         {"CLL_4", "CLL_1", "CLL_2", "CLL_3", "CLL"}},
        {{"C\xe9LL", "C\xe8LL", "CLL_1"}, {}, {"CLL", "CLL_2", "CLL_1"}},
        {{"CLL", "C\x01LL", "CLL_1"}, {}, {"CLL", "CLL_2", "CLL_1"}},
        {{"inv", "INV"}, {"--case", "upper"}, {"INV_1", "INV"}},
    };
    for (const auto& c : cases) {
        // TOP places each before, or after, all are defined, three times over, the last time reflected;
        // each has a square of its own size.
        for (const bool placedFirst : {true, false}) {
            db::closeLibs();
            Gds placements;
            Gds cells;
            for (const int y : {0, 50, 100}) {
                // The index fixes both the place and the size: structure i is placed at x = 100 *
                // i and holds a square of 10 * (i + 1), so each master can be told from the rest
                // by its width.
                for (size_t i = 0; i < c.names.size(); ++i) {
                    const Gds reflected = y == 100 ? shorts(STRANS, {0x8000}) : Gds();
                    placements.bytes += sref(c.names[i], int(100 * i), y, reflected).bytes;
                }
            }
            for (size_t i = 0; i < c.names.size(); ++i)
                cells.bytes += structure(c.names[i], {square(1, 0, 0, int(10 * (i + 1)))}).bytes;
            const Gds top = structure("TOP", placements);
            const Gds file = placedFirst ? Gds{top, cells} : Gds{cells, top};
            const Outcome outcome = read(file, c.options);
            ASSERT_THAT(outcome, Succeeds());
            // An overwrite would mean that two structures had ended up in one cell.
            EXPECT_THAT(outcome.err, Not(HasSubstr("overwriting")));
            for (size_t i = 0; i < c.names.size(); ++i) {
                const cdb::cellView* cell = lib().dbFindCellViewByName(c.cells[i], "layout");
                ASSERT_NE(cell, nullptr) << c.cells[i];
                EXPECT_EQ(cell->bBox().width(), int(10 * (i + 1))) << c.cells[i] << placedFirst;
            }
            ASSERT_EQ(view("TOP").getNumInsts(), 3 * c.names.size());
            for (const auto* placed : view("TOP").insts()) {
                // For i = 2 the placement stands at x = 200 and 200 / 10 + 10 is 30, the width of
                // that structure's square. A placement bound to a namesake would show another
                // width.
                EXPECT_EQ(placed->getMaster()->bBox().width(), placed->origin().x / 10 + 10)
                    << c.names.back();
                EXPECT_EQ(placed->orient(), placed->origin().y == 100 ? MX : R0);
            }
        }
    }
    db::closeLibs();
    // The plain CLL comes last but keeps its name, so the two others are renamed and each gets a
    // message, in which the unprintable byte is written out as an escape.
    const Outcome warned = read({structure("C\xe9LL", {}), structure("C\xe8LL", {}), structure("CLL", {})});
    EXPECT_THAT(warned.err,
                HasSubstr("gds cell name C\\xe9LL reads as CLL, which another cell of the file has; "
                          "it is named CLL_2\n"));
    EXPECT_THAT(warned.err,
                HasSubstr("gds cell name C\\xe8LL reads as CLL, which another cell of the file has; "
                          "it is named CLL_1\n"));

    // A structure that the file repeats is one cell still, by the duplicate policy.
    db::closeLibs();
    // Here both structures have the very same name in the file. That is no clash of cleaned names,
    // so nothing is renamed and the two squares are merged.
    const Outcome outcome =
        read({structure("A", {square(1, 0, 0, 10)}), structure("A", {square(1, 0, 0, 20)})},
             {"--duplicates", "merge"});
    EXPECT_THAT(outcome.err, Not(HasSubstr("is named")));
    EXPECT_EQ(view("A").getNumShapes(), 2U);
}

TEST_F(GdsIn, MappedStructuresLiveInTheirOwnLibrary)
{
    // The library has to exist before the read; further down, a mapping to one that does not is
    // reported as an error.
    cdb::library& other = *db::createLib("other");
    const Gds file = {structure("TOP", {sref("LEAF", 100, 0)}), structure("LEAF", {square(1, 0, 0, 10)})};
    // LEAF is mapped twice, and the first mapping is the one that holds. TOP places LEAF before it
    // is defined, so the placement has to find its master in the other library later on.
    ASSERT_THAT(
        read(file, {"--cell-map", "other/leaf/layout=LEAF", "--cell-map", "work/ignored/layout=LEAF"}),
        Succeeds());
    // Neither "LEAF" nor "ignored" may appear in the work library.
    EXPECT_THAT(namesOf(lib().cells()), ElementsAre("TOP"));
    cdb::cellView* leaf = other.dbFindCellViewByName("leaf", "layout");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->getNumShapes(), 1U);
    EXPECT_FALSE(leaf->isModified());
    EXPECT_EQ(view("TOP").insts().front()->getMaster(), leaf);
    // The leaf is 10 wide and placed at x = 100, so the box of TOP is right only if the bounds
    // reach through to the master in the other library.
    EXPECT_EQ(view("TOP").bBox(), Rect(100, 0, 110, 10));

    // Names are mapped in the case that the reader gives them.
    db::closeLibs();
    // The file says nand2 but the mapping says NAND2, so the case has to be changed before the
    // mapping is looked up.
    ASSERT_THAT(read(structure("nand2", {}), {"--case", "upper", "--cell-map", "work/N/layout=NAND2"}),
                Succeeds());
    EXPECT_THAT(namesOf(lib().cells()), ElementsAre("N"));

    // Each placement of a structure whose library is missing says so.
    db::closeLibs();
    const Outcome outcome =
        read({structure("TOP", {sref("LEAF", 100, 0), sref("LEAF", 200, 0)}), structure("LEAF", {})},
             {"--cell-map", "closed/leaf/layout=LEAF"});
    EXPECT_THAT(outcome.err, HasSubstr("Failed to find mapping library closed for gds cell LEAF"));
    const std::string placementFails = "Failed to find mapping library name closed for sref LEAF";
    // The second search starts one character after the first hit, so finding the text again proves
    // a message of its own for the second placement.
    const size_t first = outcome.err.find(placementFails);
    ASSERT_NE(first, std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(placementFails, first + 1), std::string::npos) << outcome.err;
    // With its mapped library missing, the structure lands in the work library under its own name,
    // and both placements are bound to it there.
    for (const cdb::inst* placed : view("TOP").insts())
        EXPECT_EQ(placed->getMaster(), &view("LEAF"));
}

TEST_F(GdsIn, CyclesAreReportedAndDeepHierarchiesRead)
{
    // A places B, B places C and C places A again, so none of the three could be given a finite
    // box by following its placements.
    const Outcome outcome = read({structure("A", {sref("B", 0, 0), square(1, 0, 0, 5)}),
                                  structure("B", {sref("C", 0, 0)}), structure("C", {sref("A", 0, 0)})});
    EXPECT_THAT(outcome, ExitsWith(1));
    EXPECT_THAT(outcome.err, HasSubstr("Recursive placement of inst"));

    // A chain far deeper than a stack could follow by recursion.
    constexpr int depth = 200000;
    // Each cell places the next one at x = 1, so the square of the last cell ends up 200000 to the
    // right when seen from C0, which is what the box below checks.
    Gds chain;
    for (int i = 0; i < depth; ++i)
        chain.bytes += structure("C" + std::to_string(i), {sref("C" + std::to_string(i + 1), 1, 0)}).bytes;
    chain.bytes += structure("C" + std::to_string(depth), {square(1, 0, 0, 10)}).bytes;
    db::closeLibs();
    ASSERT_THAT(read(chain), Succeeds());
    EXPECT_EQ(view("C0").bBox(), Rect(depth, 0, depth + 10, 10));
    // Writing has to cope with the same depth as reading.
    EXPECT_THAT(runSteps({"write-gds", tempPath("chain.gds")}), Succeeds());
}

TEST_F(GdsIn, OnlyPlainInstancesOfViaCellsBecomeVias)
{
    // The layers are made, and given their types, before the file is read, since a stream carries
    // no layer types and the detection has to know which layer is the cut.
    const auto layerOf = [](int16_t stream, lyrType type) {
        const int number = tech().getLayerNum({stream, 0}, true);
        tech().editLayer(number).type = type;
    };
    layerOf(1, lyrType::Routing);
    layerOf(2, lyrType::Cut);
    layerOf(3, lyrType::Routing);
    // The cut from 2 to 8 lies inside two routing squares from 0 to 10, which makes V look like a
    // via.
    const Gds via = structure("V", {square(1, 0, 0, 10), square(2, 2, 2, 6), square(3, 0, 0, 10)});
    // A reflection alone still allows a via, and it arrives as orientation MX. The magnified
    // placement and the array do not become vias, so they remain as the two ordinary instances.
    const Gds top = structure(
        "A",
        {sref("V", 100, 0, shorts(STRANS, {0x8000})), sref("V", 200, 0, reals(MAG, {2})),
         element(AREF, {text(SNAME, "V"), shorts(COLROW, {2, 1}), xy({{0, 100}, {40, 100}, {0, 110}})})});
    const Outcome outcome = read({via, top}, {"--detect-vias"});
    ASSERT_THAT(outcome, Succeeds());
    EXPECT_THAT(outcome.err, HasSubstr("Identified via cell V\n"));
    ASSERT_EQ(view("A").getNumViaInsts(), 1U);
    const cdb::viaInst* placed = *view("A").viaInsts().begin();
    EXPECT_EQ(placed->origin(), Point(100, 0));
    EXPECT_EQ(placed->orient(), MX);
    EXPECT_EQ(view("A").getNumInsts(), 2U);
}

TEST_F(GdsIn, PCellPropertiesNeedAName)
{
    // Attribute 11 names a property, and 15 or 18 gives its value as a real or an integer. The
    // leading "9" comes before any name and is dropped; w becomes 0.5; n is 70000 cut to 16 bits,
    // that is 70000 - 65536 = 4464. Attribute 20 gives the name nmos and marks the cell as a
    // submaster.
    const Gds block = {shorts(PROPATTR, {15}),   text(PROPVALUE, "9"),   shorts(PROPATTR, {11}),
                       text(PROPVALUE, "w"),     shorts(PROPATTR, {15}), text(PROPVALUE, "0.5"),
                       shorts(PROPATTR, {11}),   text(PROPVALUE, "n"),   shorts(PROPATTR, {18}),
                       text(PROPVALUE, "70000"), shorts(PROPATTR, {20}), text(PROPVALUE, "nmos")};
    ASSERT_THAT(read(structure("A", {block})), Succeeds());
    ASSERT_EQ(view("A").dbGetPropList().size(), 2U);
    EXPECT_EQ(std::get<double>(view("A").dbFindProp("w")->value), 0.5);
    EXPECT_EQ(std::get<int>(view("A").dbFindProp("n")->value), int16_t(70000));
    EXPECT_TRUE(view("A").pcell.isSubMaster);
    EXPECT_EQ(view("A").pcell.name, "nmos");

    db::closeLibs();
    // The same records are read again with the option that turns them off, so the cell must end up
    // with no properties.
    ASSERT_THAT(read(structure("A", {block}), {"--no-pcell-properties"}), Succeeds());
    EXPECT_THAT(view("A").dbGetPropList(), IsEmpty());
}

TEST_F(GdsIn, TheDumpShowsEveryRecord)
{
    // FONTS stands for a record that the dump does not know. Its 17 bytes are one more than a line
    // of the hex listing holds, so the break after 16 is shown too.
    const Gds file = {
        shorts(HEADER, {600}),
        dates(BGNLIB),
        text(LIBNAME, "LIB"),
        raw(FONTS, std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11", 17)),
        reals(UNITS, {0.001, 1e-9}),
        structure("A", {element(SREF, {text(SNAME, "B"), shorts(STRANS, {0x8000}), reals(MAG, {2}),
                                       xy({{1, -2}})})}),
        structure("B", {}),
        none(ENDLIB)};
    const std::string dump = tempPath("dump.txt");
    ASSERT_THAT(readFile(writeFile("in.gds", file.bytes), {"--dump", dump}), Succeeds());
    // The namespace is needed, since the fixture has a readFile of its own that reads GDSII. In
    // the dump a date has the day before the month: month 3 and day 4 appear as 4/3. The
    // reflection bit is printed in decimal, 32768.
    EXPECT_EQ(test::readFile(dump), "GDS file version : 600\n"
                                    "Begin Library Definition\n"
                                    "Created: 4/3/24 5:6:7 \n"
                                    "Modified: 9/8/24 10:11:12 \n"
                                    "Library name : LIB\n"
                                    "Unknown record type: 32, length: 17 for cell: \n"
                                    "Data (hex): \n"
                                    " 1   2   3   4   5   6   7   8   9   a   b   c   d   e   f  10  \n"
                                    "11  End of Data.\n"
                                    "dbuPerUU : 1000\tdb units : 1e-09\n"
                                    "Begin Cell Definition\n"
                                    "Created: 4/3/24 5:6:7 \n"
                                    "Modified: 9/8/24 10:11:12 \n"
                                    "Cell Name : A\n"
                                    "\tSREF\n"
                                    "\t\tStructure Name : B\n"
                                    "\t\tstrans : 32768\n"
                                    "\t\tMagnification : 2\n"
                                    "\t\t\t(1 , -2)\n"
                                    "\tEnd of Element\n"
                                    "End Cell Definition\n"
                                    "Begin Cell Definition\n"
                                    "Created: 4/3/24 5:6:7 \n"
                                    "Modified: 9/8/24 10:11:12 \n"
                                    "Cell Name : B\n"
                                    "End Cell Definition\n"
                                    "End Library Definition\n");
}

/// The clean-up as the simplest code does it: scan from the first point to the first needless one, remove
/// that, turn the outline round if the area swept up to there was negative, and start again.
std::vector<Point> cleanUpByRescanning(std::vector<Point> points,
                                       std::vector<std::pair<Point, size_t>>& removed)
{
    // Each turn removes at most one point and then starts over, which is slow but easy to follow.
    // Fewer than three points enclose nothing, so they are left as they are.
    while (points.size() >= 3) {
        const size_t n = points.size();
        int64_t area = 0;
        std::optional<size_t> marked;
        for (size_t i = 0; i < n; ++i) {
            const Point before = points[(i + n - 1) % n];
            const Point after = points[(i + 1) % n];
            // Summed over a closed outline this is twice the area, positive when it runs
            // counter-clockwise: the square from 0 to 1 gives 2.
            area += (int64_t(points[i].y) - before.y) * (int64_t(points[i].x) + before.x);
            // The two products are equal when the steps into and out of the point are parallel.
            // That covers a point within an edge, one where the outline turns back on itself, and
            // a repeated point, for which one of the steps is zero.
            if ((int64_t(after.y) - points[i].y) * (int64_t(points[i].x) - before.x) ==
                (int64_t(after.x) - points[i].x) * (int64_t(points[i].y) - before.y)) {
                // Stopping here leaves the area as a partial sum that still includes the step to
                // the marked point. The fast code has to come to the same sign from the same part
                // of the outline.
                marked = i;
                break;
            }
        }
        if (marked) {
            // The count is taken before the point goes: the first removal from an outline of 13 is
            // reported with 13.
            removed.emplace_back(points[*marked], n);
            points.erase(points.begin() + int(*marked));
        }
        // Turning round on a partial area changes which point the next scan meets first, and with
        // it the order of the removals, so this cannot be put off to the end. The last scan covers
        // the whole outline and so settles the final direction.
        if (area < 0)
            std::ranges::reverse(points);
        if (!marked)
            break;
    }
    // Starting at the smallest point makes equal outlines equal as lists, wherever their scan
    // began.
    if (!points.empty())
        std::rotate(points.begin(), std::ranges::min_element(points), points.end());
    return points;
}

TEST(GdsCleanUp, RemovesWhatARescanWouldInTheSameOrder)
{
    std::mt19937 random(11);
    for (int round = 0; round < 20000; ++round) {
        // Outlines have 3 to 16 points on a grid 2 to 5 wide, so repeated points, straight runs
        // and crossings come up all the time, as they hardly would with coordinates drawn from a
        // wide range.
        const int size = 3 + int(random() % 14);
        const int range = 2 + int(random() % 4);
        std::vector<Point> points;
        for (int i = 0; i < size; ++i)
            points.emplace_back(int(random() % range), int(random() % range));

        std::vector<std::pair<Point, size_t>> expectedRemovals;
        const std::vector<Point> expected = cleanUpByRescanning(points, expectedRemovals);
        std::vector<std::pair<Point, size_t>> removals;
        std::vector<Point> cleaned = points;
        io::gds::compressPoly(cleaned,
                              [&](Point vertex, size_t count) { removals.emplace_back(vertex, count); });
        ASSERT_EQ(cleaned, expected) << testing::PrintToString(points);
        // The removals matter as well as the result, since the reader's warnings are made from
        // them: the same points, in the same order, with the same counts.
        ASSERT_EQ(removals, expectedRemovals) << testing::PrintToString(points);
    }
}

TEST(GdsCleanUp, BoxesFromEveryCornerAndEitherWayComeOutAsARescanLeavesThem)
{
    // Besides a true box there are two that are flat, one that is a single point, and one with a
    // negative width, whose corners run the other way round to start with.
    for (const auto& [width, height] : {std::pair{10, 5}, {0, 5}, {10, 0}, {0, 0}, {-10, 5}}) {
        const std::vector<Point> corners = {{0, 0}, {width, 0}, {width, height}, {0, height}};
        for (size_t first = 0; first < 4; ++first) {
            for (const bool reversed : {false, true}) {
                std::vector<Point> points;
                // Going backwards uses 4 - i, which keeps the unsigned sum from dropping below
                // zero: from corner 1 the order is 1, 0, 3, 2.
                for (size_t i = 0; i < 4; ++i)
                    points.push_back(corners[(first + (reversed ? 4 - i : i)) % 4]);
                std::vector<std::pair<Point, size_t>> expectedRemovals;
                const std::vector<Point> expected = cleanUpByRescanning(points, expectedRemovals);
                std::vector<std::pair<Point, size_t>> removals;
                std::vector<Point> cleaned = points;
                io::gds::compressPoly(
                    cleaned, [&](Point vertex, size_t count) { removals.emplace_back(vertex, count); });
                EXPECT_EQ(cleaned, expected) << testing::PrintToString(points);
                EXPECT_EQ(removals, expectedRemovals) << testing::PrintToString(points);
            }
        }
    }
}

TEST(GdsCleanUp, OutlinesNearTheEndsOfTheRangeAreCleanedExactly)
{
    // The square below has sides of 4e9, more than 32 bits hold, and twice its area is 3.2e19,
    // more than a signed 64-bit sum holds. The rescan adds in 64 bits and so cannot be the
    // reference here; the expected outlines are written out instead.
    constexpr int far = 2'000'000'000;
    const std::vector<Point> ccwSquare = {{-far, -far}, {far, -far}, {far, far}, {-far, far}};
    // The third row has a point halfway up the right edge, which goes. The fourth has corners that
    // are almost straight, a step of 1 in y over nearly 2e9 in x, and must keep all of them. In
    // the fifth the outline runs on to INT_MAX and back along the same line, so that tip goes. The
    // last has its needless point on an edge that spans the whole range.
    const struct {
        std::vector<Point> outline;
        std::vector<Point> expected;
        size_t removals;
    } cases[] = {
        {{{-far, -far}, {-far, far}, {far, far}, {far, -far}}, ccwSquare, 0},
        {{{far, far}, {-far, far}, {-far, -far}, {far, -far}}, ccwSquare, 0},
        {{{-far, -far}, {-far, far}, {far, far}, {far, 0}, {far, -far}}, ccwSquare, 1},
        {{{0, 0}, {10, 0}, {far, 1}, {10, 1}}, {{0, 0}, {10, 0}, {far, 1}, {10, 1}}, 0},
        {{{0, 0}, {far, 0}, {far, 1}, {INT_MAX, 1}, {0, 1}}, {{0, 0}, {far, 0}, {far, 1}, {0, 1}}, 1},
        {{{INT_MIN, 0}, {INT_MAX, 1}, {INT_MAX, 0}, {0, 0}}, {{INT_MIN, 0}, {INT_MAX, 0}, {INT_MAX, 1}}, 1},
    };
    for (const auto& c : cases) {
        std::vector<Point> cleaned = c.outline;
        size_t removals = 0;
        io::gds::compressPoly(cleaned, [&](Point, size_t) { ++removals; });
        EXPECT_EQ(cleaned, c.expected) << testing::PrintToString(c.outline);
        EXPECT_EQ(removals, c.removals) << testing::PrintToString(c.outline);
    }
}

TEST_F(GdsIn, CleanUpWarningsStopAtTheLimit)
{
    // The notice counts towards this limit in what follows: four deletions are reported, and the
    // notice is the fifth warning.
    db::m_MaxErrCount = 5;
    Points outline;
    // These are 11 points along the bottom edge, from 0 to 100, and the nine between the ends are
    // needless. With the three added below there are 14, or 13 vertices without the closing point,
    // as the message says.
    for (int x = 0; x <= 10; ++x)
        outline.emplace_back(x * 10, 0);
    outline.insert(outline.end(), {{100, 100}, {0, 100}, {0, 0}});
    const Outcome outcome = read(structure("A", {boundary(1, outline)}));
    ASSERT_THAT(outcome, Succeeds());
    EXPECT_EQ(linesWith(outcome, "warning: "), 5U);
    EXPECT_EQ(linesWith(outcome, "warning: Colinear vertex deleted at ("), 4U);
    EXPECT_THAT(outcome.err,
                HasSubstr("warning: Colinear vertex deleted at (10 0) for boundary with 13 vertices on "
                          "layer L1D0 in cell A\n"));
    EXPECT_THAT(outcome.err, HasSubstr("warning: Further warnings will be suppressed\n"));
    // All nine points are gone, although four were reported.
    EXPECT_EQ(outlineOf(shapesOn(1).at(0)), (std::vector<Point>{{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
}

TEST_F(GdsIn, AbortEndsTheReadAfterTheStructureAndBindsWhatCame)
{
    HostWindow window;
    Gds many;
    // Structures of this size keep the read busy long enough for window events to be handled while
    // it runs.
    for (int i = 0; i < 3000; ++i)
        many = {many, square(1, i * 20, 0, 10)};
    const std::string path = writeFile(
        "in.gds",
        library({structure("A", {sref("B", 0, 0)}), structure("B", many), structure("C", many)}).bytes);
    int maximum = 0;
    // The callback runs while the file is being read, and the progress bar and the button exist
    // just for that time, so both are tested for null before use.
    window.onEvents([&] {
        if (window.progressBar())
            maximum = window.progressBar()->maximum();
        // The click waits until cell B is in the library, so the abort comes after A has been read
        // and while C is still to come.
        if (lib().dbFindCellByName("B") && window.abortButton())
            window.abortButton()->click();
    });
    const Outcome outcome = readFile(path);
    EXPECT_THAT(outcome, ExitsWith(1));
    // The progress bar counts in bytes of the file, so its maximum is the file's size.
    EXPECT_EQ(maximum, int(test::readFile(path).size()));
    EXPECT_EQ(linesWith(outcome, "Import GDS aborted!"), 1U);
    // C is missing, but B, which had been started, is there in full, with its 3000 squares checked
    // below.
    EXPECT_THAT(namesOf(lib().cells()), ElementsAre("A", "B"));
    EXPECT_EQ(view("B").getNumShapes(), 3000U);
    // The references are bound even after an abort, so A, which was read before B, has its master
    // and a box equal to that of B.
    EXPECT_EQ(view("A").insts().front()->getMaster(), &view("B"));
    EXPECT_EQ(view("A").bBox(), view("B").bBox());
    EXPECT_EQ(window.progressBar(), nullptr);
    EXPECT_EQ(window.abortButton(), nullptr);

    // A read that fails takes its widgets away too.
    db::closeLibs();
    // A square takes 64 bytes here, so those of B fill 192000, and a cut at 150000 falls among
    // them. The read then ends through an error and not at its normal end, and the widgets must be
    // gone all the same.
    EXPECT_THAT(readFile(writeFile("cut.gds", test::readFile(path).substr(0, 150000))), ExitsWith(1));
    EXPECT_EQ(window.progressBar(), nullptr);
    EXPECT_EQ(window.abortButton(), nullptr);
}

} // namespace
} // namespace test::gds
