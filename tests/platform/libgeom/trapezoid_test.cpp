/*
 * Cuts closed outlines into pieces and checks that the areas of the pieces add up to that of the
 * whole. Each outline, some of which touch or cross themselves, goes to Traplize in both point
 * orders, and the reporter sums what arrives, requiring four points and no hole of each piece.
 */
#include "libgeom/geom_Boolean.h"

#include <gtest/gtest.h>

namespace {

using cdb::Point;

struct AreaReporter : geom_PartitionReporter {
    int64_t area = 0;

    void report(cdb::PointSpan outline, bool isHole) override
    {
        EXPECT_EQ(outline.size(), 4U);
        EXPECT_FALSE(isHole);
        area += std::abs(static_cast<int64_t>(cdb::doubleArea(outline))) / 2;
    }
};

TEST(Traplize, CoversTheAreaInEitherWinding)
{
    const struct {
        std::vector<Point> outline;
        int64_t area;
    } cases[] = {
        {{{0, 0}, {100, 0}, {0, 100}}, 5000},
        {{{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 10}, {10, 10}, {10, 20}, {20, 20}, {20, 10}, {0, 10}}, 800},
        {{{0, 10}, {10, 0}, {20, 0}, {30, 10}, {30, 20}, {20, 30}, {10, 30}, {0, 20}}, 700},
        {{{0, 0}, {20, 20}, {20, 0}, {0, 20}}, 200},
        {{{0, 0}, {30, 0}, {30, 30}, {10, 30}, {10, 10}, {20, 10}, {20, 20}, {0, 20}}, 800},
    };
    for (auto c : cases) {
        // Reversing after the first pass gives the second one the opposite winding.
        for (int winding = 0; winding < 2; ++winding, std::ranges::reverse(c.outline)) {
            geom_EdgeLayer polygons;
            polygons.AddPolygon(c.outline);
            AreaReporter reporter;
            geom_Boolean::Traplize(polygons, reporter);
            EXPECT_EQ(reporter.area, c.area);
        }
    }
}

} // namespace
