// Note placement: the drawing band, the refused corner boxes, slider angles by strip, the
// overlap test, freeing, and the draw bound on a screen with no free place.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "play/NotePlacement.h"

namespace {

using engine::Rect;
using engine::Vec2;

// A 100 x 100 note picture on the 800 x 480 screen.
NotePlacement hundredPointNotes() { return NotePlacement({100, 100}, {800, 480}); }

TEST(NotePlacement, BoundsFromTheNotePicture) {
    const NotePlacement p = hundredPointNotes();
    EXPECT_FLOAT_EQ(p.getMinX(), 41.5f);
    EXPECT_FLOAT_EQ(p.getMaxX(), 758.5f);
    EXPECT_FLOAT_EQ(p.getMinY(), 41.5f);
    EXPECT_FLOAT_EQ(p.getMaxY(), 438.5f);
    EXPECT_EQ(p.getEdgeBand(), 124);
}

TEST(NotePlacement, CornerBoxesRefuseOnlyTheirInside) {
    const NotePlacement p = hundredPointNotes();
    const struct { Vec2 point; bool refused; } cases[] = {
        {{100, 100}, true},  {{124, 100}, false}, {{100, 124}, false}, {{700, 400}, true},
        {{700, 100}, true},  {{100, 400}, true},  {{300, 100}, false}, {{41.5f, 100}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(p.inCornerBox(c.point), c.refused) << c.point.x << "," << c.point.y;
}

TEST(NotePlacement, RandomPositionsStayInTheBandAndOutOfTheCorners) {
    const NotePlacement p = hundredPointNotes();
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 20000; ++i) {
        const Vec2 v = p.getRandomPos();
        ASSERT_FALSE(p.inCornerBox(v)) << v.x << "," << v.y;
        ASSERT_EQ(v.x, std::floor(v.x));
        minX = std::min(minX, v.x); maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y); maxY = std::max(maxY, v.y);
    }
    // Drawn from 41 to 717 and from 41 to 397: a note's width short of the right and top edges.
    EXPECT_EQ(minX, 41.f);
    EXPECT_EQ(maxX, 717.f);
    EXPECT_EQ(minY, 41.f);
    EXPECT_EQ(maxY, 397.f);
}

TEST(NotePlacement, GetRandomIsInclusiveAndSafeOnAnEmptyRange) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(NotePlacement::getRandom(2, 3));
    EXPECT_EQ(seen, (std::set<int>{2, 3}));
    EXPECT_EQ(NotePlacement::getRandom(5, 4), 5);
}

TEST(NotePlacement, SliderAnglesFollowTheStrips) {
    const NotePlacement p = hundredPointNotes();
    const struct { Vec2 point; float angle; } strips[] = {
        {{100, 200}, 90}, {{700, 200}, 270}, {{300, 100}, 180}, {{300, 390}, 0},
    };
    for (const auto& s : strips) EXPECT_EQ(p.getRandomAngle(s.point), s.angle) << s.point.x << "," << s.point.y;

    std::set<float> inner;
    for (int i = 0; i < 500; ++i) {
        const float a = p.getRandomAngle({300, 200});
        ASSERT_GE(a, 0.f);
        ASSERT_LE(a, 360.f);
        ASSERT_EQ(a, std::floor(a));
        inner.insert(a);
    }
    EXPECT_GT(inner.size(), 100u);  // drawn, not fixed
}

TEST(NotePlacement, TouchingRectanglesOverlapAndFreedOnesDoNot) {
    NotePlacement p = hundredPointNotes();
    p.occupy(Rect(0, 0, 100, 50));
    EXPECT_TRUE(p.testCover(Rect(100, 50, 10, 10)));   // corner contact
    EXPECT_TRUE(p.testCover(Rect(100, 10, 10, 10)));   // edge contact
    EXPECT_FALSE(p.testCover(Rect(100.5f, 0, 10, 10)));
    EXPECT_EQ(p.release(Rect(0, 0, 100, 50)), 1);
    EXPECT_FALSE(p.testCover(Rect(50, 10, 10, 10)));
}

TEST(NotePlacement, OneReportFreesEveryEqualEntryAndKeepsTheOrder) {
    NotePlacement p = hundredPointNotes();
    const Rect a(10, 10, 5, 5), b(20, 20, 5, 5), c(30, 30, 5, 5);
    for (const Rect& r : {a, b, a, c}) p.occupy(r);
    std::vector<std::pair<int, int>> freed;
    EXPECT_EQ(p.release(a, [&](int size, int index) { freed.emplace_back(size, index); }), 2);
    EXPECT_EQ(freed, (std::vector<std::pair<int, int>>{{4, 0}, {3, 1}}));
    ASSERT_EQ(p.getOccupiedRects().size(), 2u);
    EXPECT_EQ(p.getOccupiedRects()[0].getRect(), b);
    EXPECT_EQ(p.getOccupiedRects()[1].getRect(), c);
    for (const RectObject& entry : p.getOccupiedRects()) EXPECT_EQ(entry.getState(), RectObject::kOccupied);
}

TEST(NotePlacement, AFullScreenGivesUpWithinTheDrawBound) {
    NotePlacement p = hundredPointNotes();
    p.occupy(Rect(0, 0, 800, 480));
    int tries = 0;
    const bool placed = p.findPlace({300, 200}, [&](Vec2 at, bool) {
        ++tries;
        return !p.testCover(Rect(at.x - 41.5f, at.y - 41.5f, 83, 83));
    });
    EXPECT_FALSE(placed);
    EXPECT_EQ(tries, NotePlacement::kMaxPlacementDraws);
}

TEST(NotePlacement, FindPlaceTriesTheFirstPositionThenRedraws) {
    NotePlacement p = hundredPointNotes();
    p.occupy(Rect(250, 150, 100, 100));
    std::vector<std::pair<Vec2, bool>> seen;
    const bool placed = p.findPlace({300, 200}, [&](Vec2 at, bool retry) {
        seen.emplace_back(at, retry);
        return !p.testCover(Rect(at.x - 41.5f, at.y - 41.5f, 83, 83));
    });
    EXPECT_TRUE(placed);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, Vec2(300, 200));
    EXPECT_FALSE(seen[0].second);
    EXPECT_TRUE(seen[1].second);
}

}  // namespace
