/*
 * Tests the polygon engine against simple models that are slow but easy to trust by reading: a
 * bitmap for right-angled shapes and a winding count at sample points for slanted ones. Dice makes
 * repeatable random outlines, layerOf turns them into engine input, and Result collects what the
 * engine reports. Further tests cover the ends of the coordinate range, selection, and tiled
 * comparison with different grids and thread counts. The last one checks the cuts that join holes
 * to their outline.
 */
#include "libcdb/keyhole.h"
#include "libgeom/geom_Boolean.h"
#include "libgeom/geom_Tiles.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <random>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using cdb::Point;
using cdb::Rect;
using Outline = std::vector<Point>;
using Outlines = std::vector<Outline>;

geom_EdgeLayer layerOf(const Outlines& outlines)
{
    geom_EdgeLayer layer;
    for (const Outline& outline : outlines)
        layer.AddPolygon(outline);
    return layer;
}

struct Result : geom_PartitionReporter {
    struct Polygon {
        Outline outline;
        Outlines holes;
    };
    std::vector<Polygon> polygons;
    // Twice the area is a whole number for any outline on the grid, so sums stay exact where a
    // double would round.
    cdb::WideInt doubleArea = 0;

    void report(cdb::PointSpan outline, bool isHole) override
    {
        // The direction of an outline carries its meaning: a negative area marks a hole. A hole is
        // stored with the polygon reported last, so an outer outline has to come before its holes.
        EXPECT_EQ(cdb::doubleArea(outline) < 0, isHole);
        // Holes count negative, so the plain sum is the net area.
        doubleArea += cdb::doubleArea(outline);
        (isHole ? polygons.back().holes.emplace_back() : polygons.emplace_back().outline)
            .assign(outline.begin(), outline.end());
    }

    double area() const { return double(doubleArea) / 2; }

    // Joins each polygon and its holes into one outline, the form that covers and bitmapOf can
    // take.
    Outlines keyholes() const
    {
        Outlines outlines;
        for (const Polygon& polygon : polygons) {
            // These spans only refer to the points in polygon.holes, which outlives them.
            const std::vector<cdb::PointSpan> holes(polygon.holes.begin(), polygon.holes.end());
            outlines.push_back(cdb::keyholeOutline(polygon.outline, holes));
        }
        return outlines;
    }
};

Result differences(const Outlines& a, const Outlines& b, const geom_Tiles& tiles = {})
{
    Result result;
    tiles.TileXor(layerOf(a), layerOf(b), result);
    return result;
}

// Counts the edges that cross a ray from the point towards greater x, upward as +1 and downward as
// -1. For the square from 0 to 2 and the point (1, 1), the right edge gives +1 and the left one
// lies behind the point, so the result is 1.
int windingAt(const Outline& outline, double x, double y)
{
    int winding = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const Point from = outline[i];
        const Point to = outline[(i + 1) % outline.size()];
        // Comparing both ends in the same way counts a corner on the ray once and skips level
        // edges, so the division below never meets a zero height.
        if ((from.y < y) != (to.y < y) &&
            from.x + (y - from.y) * (double(to.x) - from.x) / (double(to.y) - from.y) > x)
            winding += to.y > from.y ? 1 : -1;
    }
    return winding;
}

// Each outline is judged alone by a nonzero winding, so two outlines of opposite direction do not
// cancel out where they overlap.
bool covers(const Outlines& outlines, double x, double y)
{
    return std::ranges::any_of(outlines,
                               [&](const Outline& outline) { return windingAt(outline, x, y) != 0; });
}

constexpr int side = 32;
using Bitmap = std::bitset<size_t(side) * side>;

Bitmap bitmapOf(const Outlines& outlines)
{
    Bitmap bits;
    // Bit i stands for the pixel at column i % side and row i / side, sampled at its centre: bit
    // 33 is the point (1.5, 1.5).
    for (int i = 0; i < side * side; ++i)
        bits[i] = covers(outlines, i % side + 0.5, std::floor(i / double(side)) + 0.5);
    return bits;
}

/// Grown by one pixel in all eight directions. The edge of the bitmap must be blank, or else full.
Bitmap grown(Bitmap bits)
{
    // A shift by one moves a pixel sideways, but from the end of a row into the next row, which is
    // why the edge matters.
    bits |= bits << 1 | bits >> 1;
    // The rows are already widened, so moving them up and down fills the diagonal neighbours too.
    return bits | bits << side | bits >> side;
}

// The fixed seed repeats the same numbers in every run, so a failing round can be run again.
struct Dice {
    std::mt19937 engine{20240611};

    // Both ends are included. The span high - low + 1 must fit an int: the widest use, from
    // -1'070'000'000 to 1'070'000'000, gives 2'140'000'001.
    int operator()(int low, int high) { return low + int(engine() % unsigned(high - low + 1)); }

    /// Outlines that run either way, and cross and touch themselves.
    Outlines manhattan()
    {
        Outlines outlines((*this)(1, 6));
        for (Outline& outline : outlines) {
            Outline stops((*this)(2, 5));
            // Coordinates from 4 to 28 leave a blank margin of four pixels, enough for growing by
            // two.
            for (Point& stop : stops)
                stop = {(*this)(4, side - 4), (*this)(4, side - 4)};
            // Between two stops the path runs level first and then upright. The stops (5, 5) and
            // (9, 8) give the rectangle (5, 5), (9, 5), (9, 8), (5, 8).
            for (size_t i = 0; i < stops.size(); ++i)
                outline.insert(outline.end(), {stops[i], {stops[(i + 1) % stops.size()].x, stops[i].y}});
        }
        return outlines;
    }

    /// Rectangles and triangles within a square.
    Outlines mixed(int count, int extent, int size, int step = 1)
    {
        Outlines outlines(count);
        for (Outline& outline : outlines) {
            const Point at((*this)(-extent, extent), (*this)(-extent, extent));
            const auto near = [&] {
                // Corners lie within size of a common centre. The step multiplies the sum, so a
                // step of 2 gives even coordinates.
                return Point(step * (at.x + (*this)(-size, size)), step * (at.y + (*this)(-size, size)));
            };
            // Three of the four throws make a rectangle, and a zero makes a triangle.
            outline = (*this)(0, 3) ? Rect(near(), near()).corners() : Outline{near(), near(), near()};
        }
        return outlines;
    }
};

TEST(Engine, ManhattanResultsAreThoseOfABitmap)
{
    Dice dice;
    for (int round = 0; round < 60; ++round) {
        const Outlines first = dice.manhattan(), second = dice.manhattan();
        const geom_EdgeLayer a = layerOf(first), b = layerOf(second);
        const Bitmap x = bitmapOf(first), y = bitmapOf(second);
        // The grid spans x from 2 to 26 and y from 5 to 26, while shapes reach 28, so parts beyond
        // the grid must not get lost.
        const geom_Tiles tiles{.columns = 4, .rows = 3, .origin = {2, 5}, .tileWidth = 6, .tileHeight = 7};
        // Each operation is paired with the same operation on bits. Shrinking is growing the
        // complement: two pixels are taken off by growing ~x twice and inverting the result.
        const std::pair<std::function<void(Result&)>, Bitmap> cases[] = {
            {[&](Result& out) { geom_Boolean::Merge(a, out); }, x},
            {[&](Result& out) { geom_Boolean::Traplize(a, out); }, x},
            {[&](Result& out) { geom_Boolean::Intersect(a, b, out); }, x & y},
            {[&](Result& out) { geom_Boolean::Union(a, b, out); }, x | y},
            {[&](Result& out) { geom_Boolean::Subtract(a, b, out); }, x & ~y},
            {[&](Result& out) { geom_Boolean::Xor(a, b, out); }, x ^ y},
            {[&](Result& out) { tiles.TileXor(a, b, out); }, x ^ y},
            {[&](Result& out) { geom_Boolean::Sizing(a, 2, out); }, grown(grown(x))},
            {[&](Result& out) { geom_Boolean::Sizing(a, -2, out); }, ~grown(grown(~x))},
        };
        for (const auto& c : cases) {
            Result result;
            c.first(result);
            ASSERT_EQ(bitmapOf(result.keyholes()), c.second) << "round " << round << " case " << &c - cases;
            // The area finds what the bitmap cannot show, such as pieces that overlap and would be
            // counted twice.
            ASSERT_EQ(result.area(), c.second.count()) << "round " << round << " case " << &c - cases;
        }
    }
}

TEST(Engine, SlantedResultsHoldAwayFromTheEdgesAtAnyScale)
{
    Dice dice;
    for (int round = 0; round < 100; ++round) {
        // In odd rounds the shapes span the whole range of coordinates.
        const int extent = round % 2 ? 1'070'000'000 : 1'000'000;
        // The largest coordinate is centre plus size, at most 1'070'000'000 + 1'070'000'000 =
        // 2'140'000'000, which still fits an int.
        const int size = round % 4 < 2 ? extent / 4 : extent;
        const Outlines a = dice.mixed(12, extent, size), b = dice.mixed(12, extent, size);
        const geom_EdgeLayer first = layerOf(a), second = layerOf(b);
        // The second member says, from whether a point lies in a and in b, whether it must lie in
        // the result.
        const std::pair<std::function<void(Result&)>, std::function<bool(bool, bool)>> cases[] = {
            {[&](Result& out) { geom_Boolean::Intersect(first, second, out); }, std::logical_and()},
            {[&](Result& out) { geom_Boolean::Union(first, second, out); }, std::logical_or()},
            {[&](Result& out) { geom_Boolean::Subtract(first, second, out); },
             [](bool p, bool q) { return p && !q; }},
            {[&](Result& out) { geom_Boolean::Xor(first, second, out); }, std::not_equal_to()},
            {[&](Result& out) { geom_Boolean::Traplize(first, out); }, [](bool p, bool) { return p; }},
        };
        std::vector<Outlines> results;
        for (const auto& c : cases) {
            Result result;
            c.first(result);
            results.push_back(result.keyholes());
        }
        for (int probe = 0; probe < 100; ++probe) {
            // Corners of the results lie on the grid, so slanted edges may shift slightly. Random
            // points in so wide a range hardly ever fall close enough to an edge to notice.
            const double x = dice(-extent, extent) + 0.5, y = dice(-extent, extent) + 0.5;
            for (size_t i = 0; i < results.size(); ++i)
                ASSERT_EQ(covers(results[i], x, y), cases[i].second(covers(a, x, y), covers(b, x, y)))
                    << "round " << round << " case " << i;
        }
    }
}

TEST(Engine, ReachesTheEndsOfTheCoordinateRange)
{
    const Outlines all = {Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX).corners()};
    // The two triangles share the diagonal and fill the square together. They run in opposite
    // directions, and only the lower one has a positive area.
    const Outline lower = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}};
    const Outline upper = {{INT_MIN, INT_MIN}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MAX}};
    EXPECT_TRUE(differences(all, {lower, upper}).polygons.empty());
    EXPECT_TRUE(differences(all, {upper}).doubleArea == cdb::doubleArea(lower));
    // The side is 2^32 - 1, so twice the area comes close to 2^65 and needs more than 64 bits.
    EXPECT_TRUE(differences(all, {}).doubleArea == cdb::doubleArea(all[0]));

    Result pieces, sized;
    geom_Boolean::Traplize(layerOf({lower}), pieces);
    EXPECT_TRUE(pieces.doubleArea == cdb::doubleArea(lower));
    // Shrinking by 2^31 on both sides takes more than the side of 2^32 - 1, so nothing is left.
    geom_Boolean::Sizing(layerOf(all), INT_MIN, sized);
    EXPECT_TRUE(sized.polygons.empty());
    // Growing by one would need coordinates beyond INT_MAX, which is reported and not wrapped
    // round.
    EXPECT_THROW(geom_Boolean::Sizing(layerOf(all), 1, sized), std::runtime_error);
}

TEST(Engine, SelectsWholeMergedPolygons)
{
    // A ring of two halves.
    const Outlines ring = {{{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 30}, {0, 30}},
                           {{30, 30}, {0, 30}, {0, 20}, {20, 20}, {20, 0}, {30, 0}}};
    // The ring is 30 wide with a hole from 10 to 20. The three triangles aim at its corner (30,
    // 30): the first passes just outside, the second runs through it since 29 + 31 = 60, and the
    // third cuts it off since 28 + 31 = 59.
    const struct {
        Outline other;
        bool touches, overlaps;
    } cases[] = {
        {Rect(12, 12, 18, 18).corners(), false, false}, {Rect(10, 10, 20, 20).corners(), true, false},
        {Rect(30, 30, 40, 40).corners(), true, false},  {Rect(2, 2, 4, 4).corners(), true, true},
        {Rect(-5, -5, 50, 50).corners(), true, true},   {{{29, 31}, {32, 29}, {40, 40}}, false, false},
        {{{29, 31}, {31, 29}, {40, 40}}, true, false},  {{{28, 31}, {31, 28}, {40, 40}}, true, true},
    };
    for (const auto& c : cases) {
        for (const auto& [mode, expected] : {std::pair(geom_Selection::Touch, c.touches),
                                             {geom_Selection::Overlap, c.overlaps},
                                             {geom_Selection::Abut, c.touches && !c.overlaps}}) {
            Result selected;
            geom_Boolean::SelectAndMark(layerOf(ring), layerOf({c.other}), selected, mode);
            // A selected ring comes back whole, 900 - 100 = 800, even if the other shape covers
            // only a small part of it.
            EXPECT_EQ(selected.area(), expected ? 800 : 0) << &c - cases << " mode " << int(mode);
        }
    }
}

TEST(Tiles, EqualAreasLeaveNothingHoweverTheyAreCutUp)
{
    Dice dice;
    for (int round = 0; round < 200; ++round) {
        // Odd rounds crowd the shapes together and even rounds spread them out. The step of 2
        // keeps coordinates even, so that the middle of an edge falls on the grid.
        const Outlines whole = dice.mixed(15, round % 2 ? 15 : 3000, round % 2 ? 10 : 1500, 2);
        Outlines cut;
        for (const Outline& p : whole) {
            const Point middle((p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2);
            // A triangle is split in two at the middle of its first edge. The third piece is the
            // other half of a rectangle; for a triangle p.back() is p[2], and the piece is empty.
            cut.insert(cut.end(), {{p[2], middle, p[0]}, {p[1], p[2], middle}, {p[0], p[2], p.back()}});
        }
        ASSERT_TRUE(differences(whole, cut).polygons.empty()) << round;
        Result onGrid;
        geom_Boolean::Xor(layerOf(whole), layerOf(cut), onGrid);
        ASSERT_TRUE(onGrid.polygons.empty()) << round;
    }
}

TEST(Tiles, FindTheThinnestSliverAndTellOutlinesWithTheSamePointsApart)
{
    // In the first two cases the added corner lies off the slanted edge by a triangle of area one
    // half, as 1000 * 1 - 999 * 1 = 1. The third pair visits the same five points in another order
    // and encloses 63 against 58.5.
    const std::pair<Outline, Outline> cases[] = {
        {{{0, 0}, {1000, 0}, {1000, 999}}, {{0, 0}, {1000, 0}, {1000, 999}, {1, 1}}},
        {{{0, 0}, {1000, 0}, {1000, 1}}, {{0, 0}, {1000, 0}, {1000, 1}, {999, 1}}},
        {{{0, 0}, {9, 0}, {5, 5}, {9, 9}, {0, 9}}, {{0, 0}, {5, 5}, {9, 0}, {9, 9}, {0, 9}}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(differences({c.first}, {c.second}).polygons.empty()) << &c - cases;
}

TEST(Tiles, NeitherTheGridNorThreadsNorSharedPolygonsChangeTheResult)
{
    Dice dice;
    geom_Tiles tiles{.columns = 7, .rows = 5, .origin = {-50, -40}, .tileWidth = 13, .tileHeight = 17};
    for (int round = 0; round < 100; ++round) {
        Outlines a = dice.mixed(60, 60, 12), b = dice.mixed(60, 60, 12);
        // With rectangles alone, crossings fall on whole coordinates, so the plain Xor further
        // down must give the same area.
        if (round % 2) {
            for (Outlines* outlines : {&a, &b})
                std::erase_if(*outlines, [](const Outline& outline) { return outline.size() == 3; });
        }
        // Twenty polygons of a occur in b as well.
        b.insert(b.end(), a.begin(), a.begin() + 20);
        const Result whole = differences(a, b);
        tiles.threads = 1;
        const Result tiled = differences(a, b, tiles);
        tiles.threads = 8;
        // Comparing whole outlines also checks that eight threads deliver them in the same order
        // as one.
        ASSERT_EQ(differences(a, b, tiles).keyholes(), tiled.keyholes()) << round;
        // An equal count shows that polygons across tile borders are not left in pieces.
        ASSERT_EQ(tiled.polygons.size(), whole.polygons.size()) << round;
        ASSERT_EQ(tiled.area(), whole.area()) << round;
        if (round % 2) {
            Result plain;
            geom_Boolean::Xor(layerOf(a), layerOf(b), plain);
            ASSERT_EQ(plain.area(), whole.area()) << round;
        }
    }
}

/// Leaves room in the address space of this process for about `stacks` more thread stacks.
void limitThreadStacks(int stacks)
{
    std::ifstream status("/proc/self/status");
    rlim_t used = 0;
    for (std::string word; status >> word;) {
        // The kernel gives this figure in kilobytes.
        if (word == "VmSize:" && status >> used)
            used *= 1024;
    }
    rlimit stack{};
    getrlimit(RLIMIT_STACK, &stack);
    // An unlimited stack has no size to reckon with, so 8 MiB stands in for it.
    const rlim_t stackSize = stack.rlim_cur == RLIM_INFINITY ? rlim_t(8) << 20 : stack.rlim_cur;
    const rlimit room{used + rlim_t(stacks) * stackSize, used + rlim_t(stacks) * stackSize};
    // This sets the hard limit along with the soft one, so an ordinary process cannot raise it
    // again. It has to be called in a process that ends soon.
    setrlimit(RLIMIT_AS, &room);
}

/// How many threads can be started at once, up to `most`.
int startableThreads(int most)
{
    std::mutex mutex;
    std::condition_variable released;
    bool isReleased = false;
    std::vector<std::thread> threads;
    try {
        while (int(threads.size()) < most) {
            // The threads wait until released, so that their stacks exist at the same time. The
            // first that cannot start throws and ends the count.
            threads.emplace_back([&] {
                std::unique_lock lock(mutex);
                released.wait(lock, [&] { return isReleased; });
            });
        }
    } catch (const std::system_error&) {
    }
    {
        std::lock_guard lock(mutex);
        // Setting the flag under the lock keeps a thread from missing the wake-up between its
        // check and its wait.
        isReleased = true;
    }
    released.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    return int(threads.size());
}

TEST(Tiles, HelpersThatCannotStartLeaveTheirTilesToTheOthers)
{
    Dice dice;
    const Outlines a = dice.mixed(60, 60, 12), b = dice.mixed(60, 60, 12);
    geom_Tiles tiles{.columns = 7, .rows = 5, .origin = {-50, -40}, .tileWidth = 13, .tileHeight = 17};
    const Result alone = differences(a, b, tiles);

    // A child process with room for a few threads asks for 32.
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    // The limit on address space holds for a whole process, so it is set in a child and does not
    // disturb later tests.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(channel[0]);
        std::string found;
        try {
            limitThreadStacks(6);
            const int startable = startableThreads(32);
            tiles.threads = 32;
            const Result shared = differences(a, b, tiles);
            // The areas are multiples of one half, so the six decimals of std::to_string carry
            // them without loss.
            found = std::to_string(startable) + ' ' + std::to_string(shared.polygons.size()) + ' ' +
                    std::to_string(shared.area());
        } catch (const std::exception& exception) {
            // The text of the exception travels the same way and appears in the failure message
            // when the parent cannot read numbers from it.
            found = exception.what();
        }
        const ssize_t written = write(channel[1], found.data(), found.size());
        // _exit leaves at once, so the child neither runs the remaining tests nor the exit
        // handlers it shares with the parent.
        _exit(written == ssize_t(found.size()) ? 0 : 1);
    }
    // The read below reaches its end only when no writing end is open, including this one.
    close(channel[1]);
    std::string found;
    char buffer[256];
    for (ssize_t count; (count = read(channel[0], buffer, sizeof buffer)) > 0;)
        found.append(buffer, size_t(count));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << found;

    std::istringstream fields(found);
    int startable = 0;
    size_t polygons = 0;
    double area = 0;
    ASSERT_TRUE(fields >> startable >> polygons >> area) << found;
    // Of 32 threads one is the caller, which leaves 31 helpers to start.
    EXPECT_LT(startable, 31) << "the limit must leave some helpers without a thread";
    EXPECT_EQ(polygons, alone.polygons.size());
    EXPECT_EQ(area, alone.area());
}

TEST(Keyholes, CutsCrossNothingAndKeepTheArea)
{
    Dice dice;
    for (int round = 0; round < 30; ++round) {
        Result plate;
        // The shapes taken out reach at most 3000 + 400 from the origin and lie well inside the
        // plate, so they become holes.
        geom_Boolean::Subtract(layerOf({{{-9000, -100}, {300, -8000}, {9000, 0}, {0, 9001}}}),
                               layerOf(dice.mixed(40, 3000, 400)), plate);
        cdb::WideInt doubleArea = 0;
        for (const Outline& p : plate.keyholes()) {
            doubleArea += cdb::doubleArea(p);
            const auto straddles = [&](size_t i, size_t j) {
                // The product is negative when edge j has its ends strictly on both sides of the
                // line through edge i. An end on that line gives zero, so touching edges pass, as
                // do the two directions of a cut.
                return cdb::crossProduct(p[i - 1], p[i], p[j - 1]) * cdb::crossProduct(p[i - 1], p[i], p[j]) <
                       0;
            };
            for (size_t i = 1; i < p.size(); ++i) {
                for (size_t j = 1; j < i; ++j)
                    ASSERT_FALSE(straddles(i, j) && straddles(j, i)) << round;
            }
        }
        // A cut runs out and back along the same line and encloses nothing, so the area must stay
        // exactly the same.
        EXPECT_TRUE(doubleArea == plate.doubleArea) << round;
    }
}

} // namespace
