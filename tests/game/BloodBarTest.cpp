// The health bar: clamped health, the bar that moves at once and the one that follows it by
// 0.01 of the ratio per step, and the call when health runs out.

#include <gtest/gtest.h>

#include "play/BloodBar.h"
#include "support/GameTestFixture.h"

namespace {

class BloodBarTest : public GameTestFixture {
protected:
    // A bar of 100 starting at `start`, on the screen, past its 2 s opening fill.
    BloodBar& makeBar(float start) {
        bar = BloodBar::create(100, start);
        EXPECT_NE(bar, nullptr);
        bar->setEmptyCallback([this] { ++emptyCalls; });
        runLayer(bar);
        advance(2.1f);
        return *bar;
    }

    engine::RefPtr<BloodBar> bar;
    int emptyCalls = 0;
};

TEST_F(BloodBarTest, OpensByFillingBothBarsToTheStartRatio) {
    bar = BloodBar::create(200, 150);
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getShownRatio(), 0.75f);
    EXPECT_FLOAT_EQ(bar->getTargetRatio(), 0.f);
    runLayer(bar);
    advance(1.0f);
    EXPECT_NEAR(bar->getMainPercentage(), 37.5f, 1.5f);
    advance(1.1f);
    EXPECT_FLOAT_EQ(bar->getMainPercentage(), 75.f);
    EXPECT_FLOAT_EQ(bar->getSecondPercentage(), 75.f);
}

TEST_F(BloodBarTest, ALossDropsTheMainBarAndTheSecondBarFollowsByOneStepPerFrame) {
    BloodBar& b = makeBar(100);
    b.setBloodDelta(-10);
    EXPECT_FLOAT_EQ(b.getHealth(), 90.f);
    EXPECT_FLOAT_EQ(b.getMainPercentage(), 90.f);
    EXPECT_FLOAT_EQ(b.getSecondPercentage(), 100.f);
    for (int step = 1; step <= 5; ++step) {
        frames(1);
        EXPECT_NEAR(b.getSecondPercentage(), 100.f - step, 1e-3) << "step " << step;
    }
    frames(10);
    EXPECT_NEAR(b.getShownRatio(), 0.9f, 0.01f);
    EXPECT_LE(b.getShownRatio(), 0.9f + 1e-6f);
    const float settled = b.getSecondPercentage();
    frames(5);
    EXPECT_FLOAT_EQ(b.getSecondPercentage(), settled);  // the step is unscheduled at the target
}

TEST_F(BloodBarTest, AGainRaisesTheSecondBarAndTheMainBarFollows) {
    BloodBar& b = makeBar(50);
    b.setBloodDelta(20);
    EXPECT_FLOAT_EQ(b.getSecondPercentage(), 70.f);
    EXPECT_FLOAT_EQ(b.getMainPercentage(), 50.f);
    frames(3);
    EXPECT_NEAR(b.getMainPercentage(), 53.f, 1e-3);
    frames(30);
    EXPECT_NEAR(b.getMainPercentage(), 70.f, 1.f);
    EXPECT_GE(b.getShownRatio(), 0.7f - 1e-6f);
}

TEST_F(BloodBarTest, HealthIsClampedToTheBar) {
    BloodBar& b = makeBar(95);
    b.setBloodDelta(40);
    EXPECT_FLOAT_EQ(b.getHealth(), 100.f);
    EXPECT_FLOAT_EQ(b.getTargetRatio(), 1.f);
    EXPECT_FLOAT_EQ(b.getSecondPercentage(), 100.f);
    frames(10);
    EXPECT_GE(b.getMainPercentage(), 100.f - 1e-3f);
    EXPECT_EQ(emptyCalls, 0);

    b.setBloodDelta(-250);
    EXPECT_FLOAT_EQ(b.getHealth(), 0.f);
    EXPECT_FLOAT_EQ(b.getMainPercentage(), 0.f);
    EXPECT_EQ(emptyCalls, 1);
}

TEST_F(BloodBarTest, RefusesABarWithoutCapacity) {
    EXPECT_EQ(BloodBar::create(0, 10), nullptr);
    EXPECT_TRUE(logContains("maximum health"));
}

}  // namespace
