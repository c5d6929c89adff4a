// Bar-type progress timers: how much of the sprite shows for a percentage, midpoint and
// change rate, checked in drawn pixels; the progress actions drive them.

#include "RenderTestSupport.h"
#include "engine/actions/ProgressActions.h"
#include "engine/nodes/ProgressTimer.h"

using namespace engine;
using namespace rendertest;

namespace {

constexpr float kBarWidth = 200;
constexpr float kBarHeight = 40;

class ProgressTimerTest : public RenderFixture {
protected:
    // A white 200 × 40 bar centred on (400, 240).
    RefPtr<ProgressTimer> addBar(Vec2 midpoint, Vec2 rate, float percent) {
        RefPtr<ProgressTimer> bar = ProgressTimer::create(Sprite::createWithTexture(solidTexture(200, 40, kWhite)));
        bar->setType(ProgressTimerType::Bar);
        bar->setMidpoint(midpoint);
        bar->setBarChangeRate(rate);
        bar->setPercentage(percent);
        bar->setPosition(400, 240);
        scene()->addChild(bar);
        return bar;
    }
    // Whether the bar's point at fractions (fx, fy) of its box (from the lower-left) is drawn.
    bool shows(const Image& image, float fx, float fy) const {
        const Color4B c = at(image, 300 + fx * kBarWidth, 220 + fy * kBarHeight);
        return c.r > 128;
    }
};

TEST_F(ProgressTimerTest, BarsFillFromTheirMidpointAlongTheChangingAxes) {
    struct Case {
        const char* what;
        Vec2 midpoint, rate;
        float percent;
        Vec2 shown, hidden;  // fractions of the box
    };
    const Case cases[] = {
        {"health bar at 50 %: left half", {0, 0.5f}, {1, 0}, 50, {0.45f, 0.5f}, {0.55f, 0.5f}},
        {"same at 50 %, top and bottom rows", {0, 0.5f}, {1, 0}, 50, {0.02f, 0.98f}, {0.52f, 0.02f}},
        {"midpoint (0, 0) fills from the left too", {0, 0}, {1, 0}, 25, {0.2f, 0.9f}, {0.3f, 0.1f}},
        {"from the right edge", {1, 0.5f}, {1, 0}, 30, {0.75f, 0.5f}, {0.65f, 0.5f}},
        {"vertical from the bottom", {0, 0}, {0, 1}, 25, {0.9f, 0.2f}, {0.1f, 0.3f}},
        {"vertical from the top", {0.5f, 1}, {0, 1}, 50, {0.5f, 0.55f}, {0.5f, 0.45f}},
        {"both axes from the centre", {0.5f, 0.5f}, {1, 1}, 50, {0.7f, 0.7f}, {0.8f, 0.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene()->removeAllChildren();
        addBar(c.midpoint, c.rate, c.percent);
        const Image image = frame();
        EXPECT_TRUE(shows(image, c.shown.x, c.shown.y));
        EXPECT_FALSE(shows(image, c.hidden.x, c.hidden.y));
    }
}

TEST_F(ProgressTimerTest, EmptyAndFullBarsAndClampedPercentages) {
    RefPtr<ProgressTimer> bar = addBar({0, 0.5f}, {1, 0}, 0);
    EXPECT_FALSE(shows(frame(), 0.01f, 0.5f));
    bar->setPercentage(100);
    Image image = frame();
    EXPECT_TRUE(shows(image, 0.01f, 0.5f));
    EXPECT_TRUE(shows(image, 0.99f, 0.5f));
    EXPECT_FALSE(shows(image, 1.02f, 0.5f));
    bar->setPercentage(150);
    EXPECT_EQ(bar->getPercentage(), 100);
    bar->setPercentage(-5);
    EXPECT_EQ(bar->getPercentage(), 0);
}

TEST_F(ProgressTimerTest, BarOverATextureRectShowsOnlyThatPart) {
    // The sprite shows the red quadrant; at 50 % only its left half is drawn, scaled up.
    RefPtr<Sprite> sprite = Sprite::createWithTexture(quadrantTexture(40), {0, 0, 20, 20});
    RefPtr<ProgressTimer> bar = ProgressTimer::create(sprite);
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(50);
    bar->setScale(4);
    bar->setPosition(400, 240);
    scene()->addChild(bar);
    EXPECT_EQ(bar->getContentSize(), Size(20, 20));
    const Image image = frame();
    EXPECT_TRUE(near(at(image, 362, 240), kRed));
    EXPECT_TRUE(near(at(image, 398, 270), kRed));
    EXPECT_TRUE(near(at(image, 402, 240), kBlack));  // past the fill: no green from the picture
    EXPECT_TRUE(near(at(image, 430, 240), kBlack));
}

TEST_F(ProgressTimerTest, ProgressActionsDriveThePercentage) {
    RefPtr<ProgressTimer> bar = addBar({0, 0.5f}, {1, 0}, 0);
    bar->runAction(ProgressTo::create(1.f, 100));
    advance(0.5f);
    EXPECT_NEAR(bar->getPercentage(), 50, 2);
    advance(0.6f);
    EXPECT_EQ(bar->getPercentage(), 100);
    bar->runAction(ProgressFromTo::create(1.f, 80, 20));
    advance(0.5f);
    EXPECT_NEAR(bar->getPercentage(), 50, 2);
    EXPECT_TRUE(shows(frame(), 0.45f, 0.5f));
}

TEST_F(ProgressTimerTest, NoSpriteNoTimer) {
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
    EXPECT_TRUE(logContains("ProgressTimer: no sprite"));
}

}  // namespace
