// The result's timing page: the game's mean early or late and spread, and the offer of the
// mean as the new audio offset, which taking stores in the player's data.

#include <gtest/gtest.h>

#include "engine/nodes/MenuItem.h"
#include "engine/platform/UserDefault.h"
#include "ground/AudioOffset.h"
#include "play/TimingPanel.h"
#include "support/GameTestFixture.h"

namespace {

class TimingPanelTest : public GameTestFixture {};

HitTiming hits(double error, int count) {
    HitTiming timing;
    for (int i = 0; i < count; ++i) timing.add(error + (i % 2 ? 0.005 : -0.005));
    return timing;
}

TEST_F(TimingPanelTest, ShowsTheTimingAndOffersTheMeanAsTheOffset) {
    struct Case {
        const char* name;
        HitTiming timing;
        int current;
        const char* shown;
        const char* offer;
    };
    const Case cases[] = {
        {"late", hits(0.040, 10), 0, "偏晚 40 毫秒 · 离散 5 毫秒 · 10 次命中", "设为音频偏移 +40 毫秒"},
        {"early, from an offset", hits(-0.030, 10), 100, "偏早 30 毫秒 · 离散 5 毫秒 · 10 次命中", "设为音频偏移 +70 毫秒"},
        {"early past zero", hits(-0.030, 10), 10, "偏早 30 毫秒 · 离散 5 毫秒 · 10 次命中", "设为音频偏移 -20 毫秒"},
        {"too few hits", hits(0.040, 3), 0, "偏晚 38 毫秒 · 离散 5 毫秒 · 3 次命中", ""},
        {"on time", hits(0.0, 10), 25, "准时 0 毫秒 · 离散 5 毫秒 · 10 次命中", ""},
        {"no hits", HitTiming{}, 0, "没有命中", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto panel = TimingPanel::create(c.timing, c.current);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->shownTiming(), c.shown);
        EXPECT_EQ(panel->shownOffer(), c.offer);
        EXPECT_EQ(panel->offerButton() != nullptr, std::string(c.offer) != "");
    }
}

TEST_F(TimingPanelTest, TakingTheOfferStoresTheOffsetOnce) {
    auto panel = TimingPanel::create(hits(0.060, 12), 20);
    ASSERT_TRUE(panel && panel->offerButton());
    panel->offerButton()->activate();
    EXPECT_EQ(engine::UserDefault::instance().getIntegerForKey(AudioOffset::kKey), 80);
    EXPECT_EQ(AudioOffset::stored(), 80);
    EXPECT_EQ(panel->shownOffer(), "音频偏移已设为 +80 毫秒");
    EXPECT_FALSE(panel->offerButton()->isEnabled());
}

TEST_F(TimingPanelTest, StoredOffsetsAreKeptWithinTheBoundAndTheRunsOverrideWins) {
    engine::UserDefault::instance().setIntegerForKey(AudioOffset::kKey, 9000);
    EXPECT_EQ(AudioOffset::stored(), AudioOffset::kMaxMs);
    engine::UserDefault::instance().setIntegerForKey(AudioOffset::kKey, -120);
    EXPECT_EQ(AudioOffset::current(), -120);
    AudioOffset::setOverride(45);
    EXPECT_EQ(AudioOffset::current(), 45);
    EXPECT_EQ(AudioOffset::stored(), -120) << "the override is not stored";
    AudioOffset::setOverride(std::nullopt);
    EXPECT_EQ(AudioOffset::current(), -120);
}

}  // namespace
