// The tap note: timing ratios, its untouched life, order errors, touch claims and its look.

#include <gtest/gtest.h>

#include "BubbleTestHost.h"
#include "engine/nodes/LabelAtlas.h"
#include "notes/SingleBubble.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

RefPtr<SingleBubble> tapNote(int id, int number) { return SingleBubble::create(BubbleRole::ROLE_TAP, id, 0, 0, number); }

}  // namespace

class SingleBubbleTest : public NoteTest {};

struct TimingCase {
    int number;
    float touchAt;  // seconds after creation
    float minRatio, maxRatio;
};

TEST_F(SingleBubbleTest, TouchReportsHitWithTheRatioOfItsReportTime) {
    const TimingCase cases[] = {
        {1, 0.5f, 1.f, 1.f},   // before it shrinks: full marks
        {1, 1.3f, 0.6f, 0.7f}, // reports at about 1.5 to 1.6 s: 1.0 / elapsed
        {5, 3.9f, 0.f, 0.f},   // reports after the 4.0 s limit
    };
    int id = 1;
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "number " << c.number << " touched at " << c.touchAt);
        auto note = tapNote(id, c.number);
        put(note);
        advance(c.touchAt);
        tap(kCentre);
        EXPECT_EQ(host->sounds, id);
        advance(0.25f);
        EXPECT_EQ(host->reportOf(id), nullptr) << "a hit reports about 0.31 s after the touch";
        advance(0.15f);
        const NoteReport* report = host->reportOf(id);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->result, HitResult::HIT);
        EXPECT_GE(report->ratio, c.minRatio);
        EXPECT_LE(report->ratio, c.maxRatio);
        EXPECT_FALSE(onScreen(note.get()));
        ASSERT_EQ(host->dismissals.size(), static_cast<size_t>(id));
        const NoteDismissal& d = host->dismissals.back();
        EXPECT_EQ(d.noteIds, std::vector<int>{id});
        EXPECT_EQ(d.kind, 1);
        EXPECT_EQ(d.rects, std::vector<engine::Rect>{note->getRect()});
        ++id;
    }
    EXPECT_EQ(probe->began, 0);
}

TEST_F(SingleBubbleTest, UntouchedNoteShrinksShowsTheMissPictureAndReportsMiss) {
    for (int number : {1, 4}) {
        SCOPED_TRACE(testing::Message() << "number " << number);
        host->reports.clear();
        const float wait = 0.5f * number;
        auto note = tapNote(number, number);
        put(note);
        advance(wait + 0.45f);
        EXPECT_FLOAT_EQ(note->getScale(), 1.f) << "full size until wait + 0.5 s";
        advance(0.6f);
        EXPECT_LT(note->getScale(), 1.f);
        EXPECT_GT(note->getScale(), 0.f);
        EXPECT_TRUE(note->isActive());
        advance(0.55f);  // wait + 1.6
        EXPECT_FALSE(note->isActive());
        EXPECT_TRUE(showsPicture(*note, "miss_.png"));
        EXPECT_FLOAT_EQ(note->getScale(), 1.f) << "the miss picture shows at full size";
        EXPECT_FALSE(note->getChildByTag(SingleBubble::kBallTag)->isVisible());
        advance(0.8f);  // wait + 2.4
        EXPECT_TRUE(host->reports.empty());
        advance(0.2f);
        ASSERT_EQ(host->reports.size(), 1u);
        EXPECT_EQ(host->reports[0].result, HitResult::MISS);
        EXPECT_EQ(host->reports[0].ratio, 0.f);
        EXPECT_FALSE(onScreen(note.get()));
    }
}

TEST_F(SingleBubbleTest, TouchingAHigherIdFirstMakesTheLowerAnOrderError) {
    const Vec2 at7{200, 240}, at8{600, 240};
    auto seven = tapNote(7, 2);
    auto eight = tapNote(8, 3);
    put(seven, at7);
    put(eight, at8);
    advance(0.3f);
    tap(at8);
    tap(at7);
    advance(0.1f);
    EXPECT_TRUE(showsPicture(*seven, "error.png"));
    EXPECT_FALSE(seven->getChildByTag(SingleBubble::kBallTag)->isVisible());
    advance(0.35f);
    EXPECT_EQ(host->reportOf(7), nullptr) << "an order error reports about 0.51 s after the touch";
    advance(0.1f);
    ASSERT_NE(host->reportOf(7), nullptr);
    ASSERT_NE(host->reportOf(8), nullptr);
    EXPECT_EQ(host->reportOf(8)->result, HitResult::HIT);
    EXPECT_EQ(host->reportOf(7)->result, HitResult::ORDER_ERROR);
    EXPECT_EQ(host->sounds, 2) << "every accepted touch plays the sound, order error or not";
    EXPECT_FALSE(onScreen(seven.get()));
}

TEST_F(SingleBubbleTest, TouchingInIdOrderGivesTwoHits) {
    const Vec2 at7{200, 240}, at8{600, 240};
    put(tapNote(7, 2), at7);
    put(tapNote(8, 3), at8);
    advance(0.3f);
    tap(at7);
    tap(at8);
    advance(0.5f);
    ASSERT_EQ(host->reports.size(), 2u);
    EXPECT_EQ(host->reportOf(7)->result, HitResult::HIT);
    EXPECT_EQ(host->reportOf(8)->result, HitResult::HIT);
}

TEST_F(SingleBubbleTest, ClaimsOnlyTouchesInsideItsRectangle) {
    auto note = tapNote(1, 3);
    put(note);
    const engine::Rect r = note->getRect();
    EXPECT_FLOAT_EQ(r.size.width, note->getBubbleSize().width * 0.83f);
    EXPECT_FLOAT_EQ(r.getMidX(), kCentre.x);
    EXPECT_FLOAT_EQ(r.getMidY(), kCentre.y);
    advance(0.2f);
    tap({r.getMaxX() + 1, kCentre.y});
    EXPECT_EQ(probe->began, 1) << "a touch outside every note reaches the next handler";
    EXPECT_TRUE(note->isActive());
    tap({r.getMaxX(), r.getMaxY()});
    EXPECT_EQ(probe->began, 1) << "the rectangle's edge belongs to it";
    EXPECT_FALSE(note->isActive());
}

TEST_F(SingleBubbleTest, TouchOnANoteShowingTheMissPictureIsSwallowedAndChangesNothing) {
    auto note = tapNote(1, 1);  // miss picture from 2 s, report at 3 s
    put(note);
    advance(2.1f);
    ASSERT_TRUE(showsPicture(*note, "miss_.png"));
    tap(kCentre);
    EXPECT_EQ(probe->began, 0);
    EXPECT_EQ(host->sounds, 0);
    advance(0.9f);
    ASSERT_EQ(host->reports.size(), 1u);
    EXPECT_EQ(host->reports[0].result, HitResult::MISS);
}

TEST_F(SingleBubbleTest, ExplodesFromTheSizeItReachedAndAnErrorJumpsBackToFullSize) {
    const Vec2 atLow{200, 240}, atHigh{600, 240};
    auto low = tapNote(1, 1);
    auto high = tapNote(2, 1);
    put(low, atLow);
    put(high, atHigh);
    advance(1.5f);  // both half shrunk
    const float reached = high->getScale();
    ASSERT_LT(reached, 0.75f);
    ASSERT_GT(reached, 0.25f);
    tap(atHigh);
    advance(0.05f);
    EXPECT_FLOAT_EQ(high->getScale(), reached) << "a hit keeps the scale it had";
    EXPECT_EQ(high->getChildByTag(SingleBubble::kBubbleTag), nullptr) << "the bubble picture goes";
    EXPECT_EQ(high->getChildByTag(SingleBubble::kBallTag)->getChildrenCount(), 0u) << "the number goes";
    EXPECT_EQ(high->getChildByTag(SingleBubble::kBallTag)->getScale(), 0.f) << "the ball shrinks away at once";
    tap(atLow);
    advance(0.05f);
    EXPECT_FLOAT_EQ(low->getScale(), 1.f) << "the error picture shows at full size";
}

TEST_F(SingleBubbleTest, AHitStartsTheRingAndTheBurstEffects) {
    auto note = tapNote(1, 2);
    put(note);
    advance(0.2f);
    tap(kCentre);
    int effects = 0;
    for (const auto& child : note->getChildren())
        if (dynamic_cast<engine::ParticleSystem*>(child.get())) ++effects;
    EXPECT_EQ(effects, 2);
}

TEST_F(SingleBubbleTest, ShowsItsNumberAndRefusesBadArguments) {
    auto note = tapNote(3, 4);
    ASSERT_TRUE(note);
    const auto* label = dynamic_cast<const engine::LabelAtlas*>(note->getChildByTag(SingleBubble::kBallTag)->getChildren().at(0).get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "4");
    EXPECT_FLOAT_EQ(note->getWaitTime(), 2.f);
    EXPECT_FLOAT_EQ(SingleBubble::create(BubbleRole::ROLE_SLIDER_END, 1, 0, 0, 4)->getWaitTime(), 1.5f)
        << "an end bubble waits as long as its start bubble";
    EXPECT_EQ(SingleBubble::create(BubbleRole::ROLE_TAP, 1, 3, 0, 2), nullptr);
    EXPECT_EQ(SingleBubble::create(BubbleRole::ROLE_TAP, 1, 0, 2, 2), nullptr);
    EXPECT_EQ(SingleBubble::create(BubbleRole::ROLE_TAP, 1, 0, 0, 6), nullptr);
    EXPECT_TRUE(logContains("BubbleLook: no look for colour 3"));
}
