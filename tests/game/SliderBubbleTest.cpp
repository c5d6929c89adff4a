// The slider: where its bubbles lie, the drag that judges them, a finger lifted too early,
// and the untouched slider's report.

#include <gtest/gtest.h>

#include <cmath>

#include "BubbleTestHost.h"
#include "notes/SliderBubble.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

Vec2 centreOf(const engine::Rect& r) { return {r.getMidX(), r.getMidY()}; }

}  // namespace

class SliderBubbleTest : public NoteTest {
protected:
    // A slider of `number` (ids 10 and 11) at the screen centre.
    RefPtr<SliderBubble> putSlider(int number, float angle = 0.f, bool animateLine = false) {
        auto slider = SliderBubble::create(10, 1, 0, 0, angle, animateLine, number);
        put(slider, kCentre, 3);
        return slider;
    }
    Vec2 startAt(const SliderBubble& s) const { return centreOf(s.getStartBubble()->getRect()); }
    Vec2 endAt(const SliderBubble& s) const { return centreOf(s.getEndBubble()->getRect()); }
};

TEST_F(SliderBubbleTest, BubblesLieAlongTheLineTurnedClockwise) {
    const struct {
        float angle;
        Vec2 startDirection;  // unit vector from the centre to the start bubble
    } cases[] = {{0.f, {-1, 0}}, {90.f, {0, 1}}, {180.f, {1, 0}}, {270.f, {0, -1}}};
    auto slider = putSlider(2);
    const float length = slider->getLength();
    const float lineWidth = slider->getChildren().front()->getContentSize().width;  // the line, z-order 0
    EXPECT_FLOAT_EQ(length, (slider->getStartBubble()->getBubbleSize().width + lineWidth - 140.f) * 0.83f);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle);
        slider->changeAngle(c.angle);
        const Vec2 start = slider->getStartBubble()->getPosition();
        const Vec2 end = slider->getEndBubble()->getPosition();
        EXPECT_NEAR(start.x, c.startDirection.x * length / 2, 1e-3f);
        EXPECT_NEAR(start.y, c.startDirection.y * length / 2, 1e-3f);
        EXPECT_NEAR(end.x, -start.x, 1e-6f);
        EXPECT_NEAR(end.y, -start.y, 1e-6f);
        EXPECT_NEAR(startAt(*slider).x, kCentre.x + start.x, 1e-3f) << "bubble rectangles include the slider's position";
    }
}

TEST_F(SliderBubbleTest, CentreRectIsASquareOnTheSlidersPosition) {
    auto slider = putSlider(2, 35.f);
    const engine::Size line = slider->getChildren().front()->getContentSize();
    const double w = line.width * 0.83, h = line.height * 0.83;
    const engine::Rect r = slider->getCenterRect();
    EXPECT_NEAR(r.size.width, std::sqrt(w * w + h * h) * 0.707, 1e-3);
    EXPECT_EQ(r.size.width, r.size.height);
    EXPECT_FLOAT_EQ(r.getMidX(), kCentre.x);
    EXPECT_FLOAT_EQ(r.getMidY(), kCentre.y);
}

TEST_F(SliderBubbleTest, SuccessfulDragJudgesBothBubbles) {
    auto slider = putSlider(2, 0.f, true);
    EXPECT_FALSE(slider->getEndBubble()->isVisible());
    advance(0.55f);
    EXPECT_TRUE(slider->getEndBubble()->isVisible()) << "the end bubble shows once the line has filled";
    press(startAt(*slider));
    EXPECT_TRUE(slider->isFollowing());
    move(kCentre);
    move(endAt(*slider));
    release(endAt(*slider));
    EXPECT_EQ(host->sounds, 2);
    advance(0.45f);
    ASSERT_EQ(host->reports.size(), 2u);
    EXPECT_EQ(host->reports[0].id, 10) << "the start bubble reports itself";
    EXPECT_EQ(host->reports[1].id, 11);
    for (const NoteReport& r : host->reports) {
        EXPECT_EQ(r.result, HitResult::HIT);
        EXPECT_EQ(r.ratio, 1.f);
    }
    ASSERT_EQ(host->dismissals.size(), 1u);
    EXPECT_EQ(host->dismissals[0].kind, 3);
    EXPECT_EQ(host->dismissals[0].noteIds, std::vector<int>{10});
    ASSERT_EQ(host->dismissals[0].rects.size(), 3u);
    EXPECT_EQ(host->dismissals[0].rects[1], slider->getCenterRect());
    EXPECT_FALSE(onScreen(slider.get()));
    EXPECT_EQ(probe->began, 0);
}

TEST_F(SliderBubbleTest, EndBubbleAloneDoesNothing) {
    auto slider = putSlider(2);
    advance(0.2f);
    press(endAt(*slider));
    move(endAt(*slider) + Vec2{2, 0});
    release(endAt(*slider));
    EXPECT_EQ(probe->began, 1) << "the slider does not claim a touch that begins on its end bubble";
    EXPECT_TRUE(slider->getEndBubble()->isActive());
    EXPECT_TRUE(slider->getStartBubble()->isActive());
    EXPECT_EQ(host->sounds, 0);
}

TEST_F(SliderBubbleTest, LiftInsideTheEndBubbleWithoutAMoveLeavesItToShrink) {
    auto slider = putSlider(2);  // w = 1: both bubbles report at 4 s
    advance(0.2f);
    press(startAt(*slider));
    release(endAt(*slider));
    EXPECT_TRUE(slider->getEndBubble()->isActive());
    advance(3.7f);
    ASSERT_EQ(host->reports.size(), 1u) << "only the start bubble, 0.31 s after its touch";
    EXPECT_EQ(host->reports[0].id, 10);
    EXPECT_TRUE(onScreen(slider.get()));
    advance(0.2f);
    ASSERT_EQ(host->reports.size(), 2u);
    EXPECT_EQ(host->reports[1].id, 11);
    EXPECT_EQ(host->reports[1].result, HitResult::MISS);
    EXPECT_FALSE(onScreen(slider.get()));
}

TEST_F(SliderBubbleTest, LiftOutsideMissesTheEndBubbleHalfASecondLater) {
    auto slider = putSlider(3);
    advance(0.2f);
    press(startAt(*slider));
    move(kCentre);
    release(kCentre);
    advance(0.1f);
    EXPECT_TRUE(showsPicture(*slider->getEndBubble(), "miss_.png"));
    EXPECT_FALSE(slider->getChildren().front()->isVisible()) << "the line goes";
    advance(0.35f);
    ASSERT_EQ(host->reports.size(), 1u);
    EXPECT_EQ(host->reports[0].id, 10);
    EXPECT_EQ(host->reports[0].result, HitResult::HIT);
    EXPECT_TRUE(onScreen(slider.get()));
    advance(0.1f);
    ASSERT_EQ(host->reports.size(), 2u);
    EXPECT_EQ(host->reports[1].id, 11);
    EXPECT_EQ(host->reports[1].result, HitResult::MISS);
    EXPECT_FALSE(onScreen(slider.get()));
    advance(5.f);
    EXPECT_EQ(host->reports.size(), 2u) << "nothing reports twice";
}

TEST_F(SliderBubbleTest, UntouchedSliderReportsEndThenStartAtWaitPlusThree) {
    auto slider = putSlider(1);  // w = 0.5
    advance(2.45f);
    EXPECT_TRUE(slider->getStartBubble()->isActive());
    EXPECT_TRUE(slider->getEndBubble()->isActive());
    advance(0.1f);  // w + 2.05
    EXPECT_FALSE(slider->getStartBubble()->isActive());
    EXPECT_FALSE(slider->getEndBubble()->isActive());
    advance(0.85f);  // w + 2.9
    EXPECT_TRUE(host->reports.empty());
    advance(0.2f);
    ASSERT_EQ(host->reports.size(), 2u);
    EXPECT_EQ(host->reports[0].id, 11);
    EXPECT_EQ(host->reports[1].id, 10);
    EXPECT_EQ(host->reports[0].result, HitResult::MISS);
    EXPECT_EQ(host->reports[1].result, HitResult::MISS);
    EXPECT_FALSE(onScreen(slider.get()));
}

TEST_F(SliderBubbleTest, TouchOnTheStartBubbleAfterBothMissedIsClaimedButJudgesNothing) {
    auto slider = putSlider(1);
    advance(2.55f);  // w + 2.05
    press(startAt(*slider));
    EXPECT_EQ(probe->began, 0);
    EXPECT_EQ(host->sounds, 0);
    release(startAt(*slider));  // outside the end bubble: the slider ends early
    advance(0.45f);
    EXPECT_TRUE(host->reports.empty());
    advance(0.1f);
    ASSERT_EQ(host->reports.size(), 2u);
    EXPECT_EQ(host->reports[0].result, HitResult::MISS);
    EXPECT_EQ(host->reports[1].result, HitResult::MISS);
    EXPECT_FALSE(onScreen(slider.get()));
}

TEST_F(SliderBubbleTest, TakesTwoIdsAndShowsTwoNumbers) {
    auto slider = putSlider(3);
    EXPECT_EQ(slider->getId(), 10);
    EXPECT_EQ(slider->getStartBubble()->getId(), 10);
    EXPECT_EQ(slider->getEndBubble()->getId(), 11);
    EXPECT_EQ(slider->getStartBubble()->getShownNumber(), 3);
    EXPECT_EQ(slider->getEndBubble()->getShownNumber(), 4);
    EXPECT_EQ(SliderBubble::create(1, 0, 0, 3, 0.f, false, 2), nullptr) << "no fourth line picture";
}

// A start bubble touched out of order reports 0.51 s after the touch; a finger lifted outside
// at once ends the slider 0.5 s after the lift, before that. Both bubbles must still report
// (the play screen waits for every report before it shows the result).
TEST_F(SliderBubbleTest, AnOrderErrorOnTheStartBubbleTappedAndLiftedStillReportsBoth) {
    host->highestHitId = 20;
    for (int framesHeld : {0, 1, 6}) {
        SCOPED_TRACE(testing::Message() << "lifted after " << framesHeld << " frames");
        host->reports.clear();
        auto slider = putSlider(2);
        advance(0.2f);
        press(startAt(*slider));
        frames(framesHeld);
        release(startAt(*slider));
        advance(1.f);
        ASSERT_EQ(host->reports.size(), 2u);
        ASSERT_NE(host->reportOf(10), nullptr);
        EXPECT_EQ(host->reportOf(10)->result, HitResult::ORDER_ERROR);
        ASSERT_NE(host->reportOf(11), nullptr);
        EXPECT_EQ(host->reportOf(11)->result, HitResult::MISS);
        EXPECT_FALSE(onScreen(slider.get()));
        advance(2.f);
        EXPECT_EQ(host->reports.size(), 2u) << "nothing reports twice";
    }
}
