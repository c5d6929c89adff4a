// The spinner: angles around its centre, the clockwise count and the power bar, the
// count-down, and its claim on every touch.

#include <gtest/gtest.h>

#include <cmath>

#include "BubbleTestHost.h"
#include "notes/Spiner.h"

using engine::RefPtr;
using engine::Vec2;

class SpinerTest : public NoteTest {
protected:
    static constexpr float kRadius = 100.f;

    void SetUp() override {
        NoteTest::SetUp();
        spinner = Spiner::create(3);
        ASSERT_TRUE(spinner);
        put(spinner, kCentre);
    }
    // The point at `degrees` clockwise from straight above the centre.
    static Vec2 at(float degrees, float radius = kRadius) {
        const float r = engine::degreesToRadians(degrees);
        return kCentre + Vec2{std::sin(r), std::cos(r)} * radius;
    }

    RefPtr<Spiner> spinner;
};

TEST_F(SpinerTest, AngleIsZeroAboveAndGrowsClockwise) {
    const struct {
        Vec2 point;
        float angle;
    } cases[] = {{{400, 300}, 0.f}, {{460, 240}, 90.f}, {{340, 240}, -90.f}, {{460, 300}, 45.f}, {{340, 180}, -135.f}};
    press(kCentre + Vec2{0, 50});  // takes the centre
    for (const auto& c : cases) EXPECT_NEAR(spinner->getAngle(c.point), c.angle, 1e-3f);
    EXPECT_NEAR(std::fabs(spinner->getAngle({400, 180})), 180.f, 1e-3f);
}

TEST_F(SpinerTest, AtTheCentreTheAngleStaysWhatItWas) {
    press(at(30.f));
    move(kCentre);
    EXPECT_FALSE(std::isnan(spinner->getWheelRotation()));
    EXPECT_EQ(spinner->getWheelRotation(), 0.f) << "a move onto the centre turns nothing";
    move(at(40.5f));
    EXPECT_NEAR(spinner->getWheelRotation(), 10.5f, 1e-3f) << "the next move is measured from the last direction";
    EXPECT_EQ(spinner->getTotal(), 10.f);
}

TEST_F(SpinerTest, FiveCountedTurnsFillThePowerBar) {
    float finger = 0.25f;
    press(at(finger));
    while (spinner->getTotal() < 900.f) move(at(finger += 10.5f));
    EXPECT_EQ(spinner->getTotal(), 900.f) << "every move of 10.5 degrees counts 10";
    EXPECT_NEAR(spinner->getPowerFill(), 0.5f, 1e-4f);
    while (spinner->getTotal() < 1800.f) move(at(finger += 10.5f));
    EXPECT_EQ(spinner->getTotal(), 1800.f);
    EXPECT_FLOAT_EQ(spinner->getTurns(), 5.f);
    EXPECT_FLOAT_EQ(spinner->getPowerFill(), 1.f);
    EXPECT_GT(finger - 0.25f, 1800.f) << "crossings of the top and bottom count nothing";
    move(at(finger += 10.5f));
    move(at(finger += 10.5f));
    EXPECT_GT(spinner->getTurns(), 5.f);
    EXPECT_FLOAT_EQ(spinner->getPowerFill(), 1.f);
}

TEST_F(SpinerTest, CounterClockwiseTurnsTheWheelBackAndCountsNothing) {
    float finger = 350.f;
    press(at(finger));
    for (int i = 0; i < 80; ++i) move(at(finger -= 10.5f));
    EXPECT_LT(spinner->getWheelRotation(), -500.f);
    EXPECT_EQ(spinner->getTurns(), 0.f);
    EXPECT_EQ(spinner->getPowerFill(), 0.f);
}

TEST_F(SpinerTest, MovesAcrossTheTopOrBottomAndFractionsOfDegreesAddNothing) {
    const struct {
        float from, to;
        float counted, turned;
    } cases[] = {
        {-3.f, 4.f, 0.f, 0.f},      // across the top
        {178.f, 182.f, 0.f, 0.f},   // across the bottom: 178 to -178
        {10.f, 12.9f, 2.f, 2.9f},
        {20.f, 20.8f, 0.f, 0.8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        const float total = spinner->getTotal(), rotation = spinner->getWheelRotation();
        press(at(c.from));
        move(at(c.to));
        release(at(c.to));
        EXPECT_EQ(spinner->getTotal() - total, c.counted);
        EXPECT_NEAR(spinner->getWheelRotation() - rotation, c.turned, 1e-3f);
    }
}

TEST_F(SpinerTest, CountsDownThreeSecondsThenStopsCounting) {
    const engine::LabelAtlas* label = spinner->getCountdownLabel();
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getString(), "3");
    advance(1.02f);
    EXPECT_EQ(label->getString(), "2");
    advance(1.f);
    EXPECT_EQ(label->getString(), "1");
    EXPECT_TRUE(spinner->isActive());
    advance(1.f);
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(spinner->isActive());
    EXPECT_TRUE(logContains("finish"));
    press(at(10.f));
    move(at(40.f));
    EXPECT_EQ(probe->began, 0) << "still claims touches";
    EXPECT_EQ(spinner->getTotal(), 0.f);
    EXPECT_EQ(spinner->getWheelRotation(), 0.f);
    EXPECT_TRUE(onScreen(spinner.get())) << "the wheel stays until the play screen removes it";
}

TEST_F(SpinerTest, ATouchFarOutsideTheWheelIsClaimedAndCounts) {
    press({790, 470});
    move({790, 10});
    EXPECT_EQ(probe->began, 0);
    EXPECT_GT(spinner->getTotal(), 50.f);
}
