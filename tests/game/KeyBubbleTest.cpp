// The key note: ratios that peak when the circle has closed, its untouched life, order
// errors within a group and which touches it claims.

#include <gtest/gtest.h>

#include "BubbleTestHost.h"
#include "engine/nodes/LabelAtlas.h"
#include "notes/KeyBubble.h"
#include "notes/SingleBubble.h"

using engine::RefPtr;
using engine::Vec2;

class KeyBubbleTest : public NoteTest {};

TEST_F(KeyBubbleTest, RatioRisesUntilTheCircleClosesAndFallsAfter) {
    const struct {
        float touchAt, ratio;
    } cases[] = {{0.2f, 0.5f / 1.5f}, {1.2f, 1.f}, {2.4f, 1.5f / 2.7f}};
    int id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "touched at " << c.touchAt);
        auto key = KeyBubble::create(id, 1, 0);
        put(key);
        advance(c.touchAt);
        tap(kCentre);
        advance(0.45f);
        const NoteReport* report = host->reportOf(id);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->result, HitResult::HIT);
        EXPECT_NEAR(report->ratio, c.ratio, 0.04f);
        EXPECT_FALSE(onScreen(key.get()));
        EXPECT_EQ(host->dismissals.back().kind, 2);
        ++id;
    }
}

TEST_F(KeyBubbleTest, UntouchedKeyNoteClosesItsCircleShrinksAndReportsMiss) {
    auto key = KeyBubble::create(1, 0, 1);
    put(key);
    const engine::Node* circle = key->getChildren().at(0).get();
    EXPECT_FLOAT_EQ(circle->getScale(), 0.83f);
    advance(0.5f);
    EXPECT_NEAR(circle->getScale(), 0.6225f, 0.01f);
    EXPECT_FLOAT_EQ(key->getScale(), 1.f);
    advance(0.55f);
    EXPECT_NEAR(circle->getScale(), 0.415f, 1e-4f);
    advance(0.7f);
    EXPECT_LT(key->getScale(), 0.6f) << "the whole note shrinks from 1 s to 2.5 s";
    EXPECT_TRUE(key->isActive());
    advance(0.8f);  // 2.55 s
    EXPECT_FALSE(key->isActive());
    EXPECT_TRUE(showsPicture(*key, "miss_.png"));
    EXPECT_EQ(key->getChildrenCount(), 1u) << "the miss picture replaces every other picture";
    EXPECT_FLOAT_EQ(key->getScale(), 1.f);
    advance(0.85f);  // 3.4 s
    EXPECT_TRUE(host->reports.empty());
    advance(0.2f);
    ASSERT_EQ(host->reports.size(), 1u);
    EXPECT_EQ(host->reports[0].result, HitResult::MISS);
    EXPECT_EQ(host->reports[0].ratio, 0.f);
    EXPECT_FALSE(onScreen(key.get()));
}

TEST_F(KeyBubbleTest, TouchingTheGroupsNextNoteFirstMakesTheKeyNoteAnOrderError) {
    const Vec2 atKey{200, 240}, atNext{600, 240};
    auto key = KeyBubble::create(20, 0, 0);
    put(key, atKey);
    put(SingleBubble::create(BubbleRole::ROLE_TAP, 21, 0, 0, 2), atNext);
    advance(0.5f);
    tap(atNext);
    tap(atKey);
    advance(0.1f);
    EXPECT_TRUE(showsPicture(*key, "error.png"));
    advance(0.5f);
    ASSERT_EQ(host->reports.size(), 2u);
    EXPECT_EQ(host->reportOf(21)->result, HitResult::HIT);
    EXPECT_EQ(host->reportOf(20)->result, HitResult::ORDER_ERROR);
}

TEST_F(KeyBubbleTest, ClaimsTouchesOnlyWhileActiveAndInside) {
    auto key = KeyBubble::create(3, 2, 0);
    put(key);
    const engine::Rect r = key->getRect();
    tap({r.getMinX() - 1, kCentre.y});
    EXPECT_EQ(probe->began, 1);
    advance(2.6f);
    ASSERT_TRUE(showsPicture(*key, "miss_.png"));
    tap(kCentre);
    EXPECT_EQ(probe->began, 2) << "a key note showing the miss picture lets the touch through";
    EXPECT_EQ(host->sounds, 0);
}

TEST_F(KeyBubbleTest, AlwaysShowsOne) {
    for (int id : {1, 7, 23}) {
        auto key = KeyBubble::create(id, 0, 0);
        ASSERT_TRUE(key);
        const engine::Node* ball = key->getChildren().back().get();
        const auto* label = dynamic_cast<const engine::LabelAtlas*>(ball->getChildren().at(0).get());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), "1") << "id " << id;
    }
}
