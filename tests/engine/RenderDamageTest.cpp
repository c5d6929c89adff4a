// The damage grid: marked boxes come back as disjoint rectangles that cover exactly the
// marked tiles inside the area, stacked tiles as one rectangle, and nothing once read.

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/DamageGrid.h"

using namespace engine;

namespace {

constexpr int kWidth = 200, kHeight = 150;
constexpr int T = DamageGrid::kTile;

TEST(RenderDamageTest, RectanglesCoverTheMarkedTilesOnceAndNothingElse) {
    struct Case {
        const char* what;
        PixelRect area;
        std::vector<PixelRect> boxes;
        size_t rectangles;  // how many come back
    };
    const PixelRect all{0, 0, kWidth, kHeight};
    const Case cases[] = {
        {"one pixel", all, {{T + 3, T + 3, T + 4, T + 4}}, 1},
        {"a box over three tile rows stacks into one", all, {{5, 5, T + 5, 2 * T + 5}}, 1},
        {"two apart on one row", all, {{0, 0, 2, 2}, {3 * T, 0, 3 * T + 1, 1}}, 2},
        {"overlapping boxes", all, {{0, 0, 2 * T, T}, {T, 0, 3 * T, 2 * T}}, 2},
        {"an L shape", all, {{0, 0, T, 3 * T}, {0, 2 * T, 4 * T, 3 * T}}, 2},
        {"past the edges, cut to the area", {10, 20, 150, 140}, {{-50, -50, 400, 30}, {140, 100, 999, 999}}, 2},
        {"outside the area", {0, 0, 100, 100}, {{120, 120, 130, 130}}, 0},
        {"nothing", all, {}, 0},
    };
    DamageGrid grid;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid.reset(kWidth, kHeight, c.area);
        std::vector<int> expected(size_t(kWidth) * kHeight, 0), drawn(size_t(kWidth) * kHeight, 0);
        for (const PixelRect& b : c.boxes) {
            grid.mark(b);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const bool inArea = x >= c.area.left && x < c.area.right && y >= c.area.top && y < c.area.bottom;
                    const PixelRect tile{x / T * T, y / T * T, x / T * T + T, y / T * T + T};
                    if (inArea && tile.intersects(b)) expected[size_t(y) * kWidth + size_t(x)] = 1;
                }
        }
        EXPECT_EQ(grid.anyMarked(), c.rectangles > 0);
        std::vector<PixelRect> rects;
        grid.rectangles(rects);
        EXPECT_EQ(rects.size(), c.rectangles);
        for (const PixelRect& r : rects)
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) ++drawn[size_t(y) * kWidth + size_t(x)];
        EXPECT_EQ(drawn, expected) << "each marked pixel once, nothing else";
        grid.rectangles(rects);
        EXPECT_TRUE(rects.empty()) << "reading them forgets the marks";
    }
}

}  // namespace
