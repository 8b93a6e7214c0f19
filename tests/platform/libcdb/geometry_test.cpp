/*
 * Checks rounding, orientations, point clean-up and wire outlines against tables of worked cases,
 * each walked by one loop that streams the failing case. Wire boxes are obtained in two ways,
 * straight from `bBox` and by enclosing the points of `outline`, and the two have to agree.
 * Coordinates at the ends of the `int` range appear among ordinary ones, since differences and
 * widened edges there no longer fit an `int`.
 */
#include "tests/support/support.h"

#include <cmath>

namespace {

using namespace cdb;
using Points = std::vector<Point>;

TEST(Geometry, RoundingSaturatesAndTruncationAbsorbsNoise)
{
    // 0.49999999999999994 must give 0, though adding 0.5 to it in floating point yields 1. 1.005 *
    // 1000 comes out just under 1005, so a plain cast would truncate it to 1004.
    const struct {
        double value;
        int rounded, truncated;
    } cases[] = {
        {2.5, 3, 2},
        {-2.5, -3, -2},
        {0.49999999999999994, 0, 0},
        {1.005 * 1000, 1005, 1005},
        {-1.005 * 1000, -1005, -1005},
        {1e30, INT_MAX, INT_MAX},
        {-1e30, INT_MIN, INT_MIN},
        {NAN, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dbRound(c.value), c.rounded) << c.value;
        EXPECT_EQ(dbTruncate(c.value), c.truncated) << c.value;
    }
}

TEST(Geometry, OrientationsMirrorFirstAndCompose)
{
    // Images of (2, 1), indexed by orientation value. Entry 5 mirrors to (2, -1) and then turns to
    // (1, 2); turning first would end at (-1, -2).
    const Point images[] = {{2, 1}, {-1, 2}, {-2, -1}, {1, -2}, {2, -1}, {1, 2}, {-2, 1}, {-1, -2}};
    for (int a = R0; a <= MYR90; ++a) {
        EXPECT_EQ(transform(orient_t(a), {}).transformPoint({2, 1}), images[a]) << a;
        for (int b = R0; b <= MYR90; ++b) {
            // Offsets and factors differ between the two, so a product that applied `outer` first
            // would land elsewhere.
            const transform outer(orient_t(a), {100, -7}, 2);
            const transform inner(orient_t(b), {-30, 11}, 3);
            EXPECT_EQ((outer * inner).transformPoint({2, 1}),
                      outer.transformPoint(inner.transformPoint({2, 1})))
                << a << b;
        }
    }
}

TEST(Geometry, CompressPointsKeepsTheShape)
{
    const Points huge = Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX).corners();
    const struct {
        bool closed;
        Points points, expected;
    } cases[] = {
        {true,
         {{5, 0}, {9, 0}, {9, 0}, {9, 20}, {9, 9}, {0, 9}, {0, 0}, {5, 0}},
         {{9, 0}, {9, 9}, {0, 9}, {0, 0}}},
        {true, huge, huge},
        {false, {{0, 0}, {0, 0}, {5, 0}, {9, 0}, {3, 0}}, {{0, 0}, {9, 0}, {3, 0}}},
    };
    // Taken by value because `compressPoints` edits its argument. In the closed case the start (5,
    // 0) lies within an edge and goes, as do the repeat and the spike to (9, 20); the open line
    // keeps its turning point (9, 0).
    for (auto c : cases) {
        compressPoints(c.points, c.closed);
        EXPECT_EQ(c.points, c.expected);
    }
}

TEST(Geometry, StrokeReachesAsItsStyleSays)
{
    const struct {
        Stroke stroke;
        Rect expected;
    } cases[] = {
        {{20, PathStyle::Flush, 7, 7}, {0, -10, 100, 10}},
        {{20, PathStyle::Round}, {-10, -10, 110, 10}},
        {{20, PathStyle::HalfWidth}, {-10, -10, 110, 10}},
        {{20, PathStyle::HalfWidth, 3, 10}, {-10, -10, 103, 10}},
        {{20, PathStyle::Explicit, -5, 0}, {0, -10, 95, 10}},
        {{21, PathStyle::Diagonal, 10, 10}, {-10, -11, 110, 11}},
    };
    // Runs right to left, so the begin extension acts at x = 100: with extensions 3 and 10 the box
    // spans -10 to 103.
    const Points line = {{100, 0}, {0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.stroke.bBox(line), c.expected);
        EXPECT_EQ(Rect::around(c.stroke.outline(line)), c.expected);
    }
}

TEST(Geometry, StrokeBoxIsTheBoxOfItsOutline)
{
    const struct {
        Stroke stroke;
        Points line;
    } cases[] = {
        {{100}, {{0, 0}, {1000, 0}, {1000, 200}}},
        {{101, PathStyle::HalfWidth}, {{0, 0}, {0, -600}, {-200, -600}, {-200, 400}}},
        {{20, PathStyle::Explicit, -30, 15}, {{0, 0}, {10, 0}, {10, 10}}},
        {{20, PathStyle::Round}, {{0, 0}, {300, 400}}},
        {{20}, {{0, 0}, {100, 0}, {50, 0}}},
        {{20}, {{0, 0}, {1000, 0}, {0, 1}}},
        {{20}, {{0, 0}, {0, 0}, {100, 0}, {200, 0}, {200, 50}, {200, 50}}},
        {{33, PathStyle::Diagonal, 5, 5}, {{0, 0}, {100, 100}, {200, 0}, {150, -300}}},
        {{20, PathStyle::HalfWidth}, {{7, 7}}},
        // Right angles, with corners closer together than the width and ends that reach back past them.
        {{101}, {{0, 0}, {0, 30}, {40, 30}, {40, -20}}},
        {{20, PathStyle::HalfWidth}, {{0, 0}, {5, 0}, {5, 5}, {0, 5}}},
        {{20, PathStyle::Explicit, -30, 50}, {{0, 0}, {0, 100}, {-100, 100}}},
        {{21, PathStyle::Diagonal, 4, 9}, {{0, 0}, {0, 50}, {50, 50}}},
        {{-20}, {{0, 0}, {100, 0}, {100, 100}}},
        {{20, PathStyle::HalfWidth}, {{INT_MAX - 5, 0}, {INT_MAX - 5, 100}, {0, 100}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.stroke.bBox(c.line), Rect::around(c.stroke.outline(c.line)))
            << c.line.size() << " points";
}

TEST(Geometry, StrokeMitresRightAnglesAndCutsSharperOnes)
{
    const Stroke stroke{20};
    EXPECT_EQ(stroke.outline(Points{{0, 0}, {100, 0}, {100, 100}}),
              (Points{{110, -10}, {110, 100}, {90, 100}, {90, 10}, {0, 10}, {0, -10}}));
    EXPECT_EQ(stroke.bBox(Points{{0, 0}, {100, 0}, {50, 0}}), Rect(0, -10, 110, 10));
    // The line almost doubles back, so a full mitre would reach roughly 20000 past the corner; the
    // cut stops it at half the width, 1000 + 10.
    EXPECT_EQ(stroke.bBox(Points{{0, 0}, {1000, 0}, {0, 1}}).right, 1010);
}

} // namespace
