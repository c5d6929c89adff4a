// The built-in player: on a recording play screen it touches notes in id order at good
// moments, drags sliders into their end bubbles and turns spinners clockwise; on the real
// play screen it plays whole packaged songs without a miss.

#include <gtest/gtest.h>

#include "BubbleTestHost.h"
#include "GameSceneFixture.h"
#include "notes/KeyBubble.h"
#include "notes/SingleBubble.h"
#include "notes/SliderBubble.h"
#include "notes/Spiner.h"
#include "play/AutoPlayer.h"
#include "play/GameScene.h"
#include "play/PlayRunner.h"

using engine::RefPtr;
using engine::Vec2;

class AutoPlayerTest : public NoteTest {
protected:
    void SetUp() override {
        NoteTest::SetUp();
        ASSERT_TRUE(AutoPlayer::attachToRunningScene());
    }
    void putTap(int id, int number, Vec2 at) { put(SingleBubble::create(BubbleRole::ROLE_TAP, id, 0, 0, number), at, 2); }
    void expectAllHit(int count) const {
        ASSERT_EQ(host->reports.size(), static_cast<size_t>(count));
        for (const NoteReport& r : host->reports) EXPECT_EQ(r.result, HitResult::HIT) << "note " << r.id;
    }
};

TEST_F(AutoPlayerTest, AttachesOncePerPlayScreen) {
    EXPECT_TRUE(AutoPlayer::attachToRunningScene());
    int players = 0;
    for (const auto& child : host->getChildren()) players += dynamic_cast<AutoPlayer*>(child.get()) ? 1 : 0;
    EXPECT_EQ(players, 1);
}

TEST_F(AutoPlayerTest, PlaysAGroupInOrderWithTheKeyNoteAtItsBestRatio) {
    put(KeyBubble::create(1, 0, 0), {150, 300});
    frames(1);
    putTap(2, 2, {400, 300});
    advance(0.5f);
    put(SliderBubble::create(3, 0, 0, 1, 0.f, false, 3), {400, 120}, 3);
    advance(0.5f);
    putTap(5, 5, {650, 300});
    advance(4.f);
    expectAllHit(5);
    EXPECT_NEAR(host->reportOf(1)->ratio, 1.f, 1e-4f) << "the key note at its best moment";
    for (int id : {2, 3, 4, 5}) EXPECT_GT(host->reportOf(id)->ratio, 0.9f) << "note " << id;
    EXPECT_EQ(probe->began, 0) << "every touch lands on a note";
    EXPECT_EQ(host->getChildren().size(), 1u) << "only the player is left";
}

TEST_F(AutoPlayerTest, TouchesTheKeyNoteEarlyWhenALaterNoteWouldShrinkFirst) {
    put(KeyBubble::create(1, 0, 0), {150, 300});
    putTap(2, 1, {400, 300});  // starts shrinking at 1.0 s, before the key note's best moment
    advance(3.f);
    expectAllHit(2);
    EXPECT_GT(host->reportOf(2)->ratio, 0.85f) << "touched before it shrinks";
    EXPECT_LT(host->reportOf(1)->ratio, 0.9f) << "the key note gave way";
}

TEST_F(AutoPlayerTest, LaterNotesWaitForTheDragToReachTheEndBubble) {
    auto slider = SliderBubble::create(1, 0, 0, 2, 90.f, true, 2);
    put(slider, {300, 240}, 3);
    putTap(3, 4, {600, 240});
    advance(0.4f);
    EXPECT_TRUE(slider->isFollowing()) << "the finger is on the slider";
    EXPECT_TRUE(slider->getEndBubble()->isActive());
    advance(3.f);
    expectAllHit(3);
    EXPECT_EQ(host->reports.back().id, 3);
}

TEST_F(AutoPlayerTest, CirclesASpinnerClockwiseUntilItsCountDownEnds) {
    auto spinner = Spiner::create(3);
    put(spinner, kCentre);
    advance(3.5f);
    EXPECT_FALSE(spinner->isActive());
    EXPECT_GE(spinner->getTurns(), 5.f) << "more than five turns in three seconds";
    EXPECT_GT(spinner->getWheelRotation(), 1800.f);
    const float turns = spinner->getTurns();
    spinner->removeFromParent(true);
    putTap(1, 2, {200, 200});
    advance(1.f);
    expectAllHit(1);
    EXPECT_EQ(spinner->getTurns(), turns);
}

// Whole packaged songs on the real play screen: the player hits every note; without it every
// note is missed and the health runs out.
class AutoPlayerSongTest : public GameSceneFixture {
protected:
    // Plays the song until its result is made (at most 10 minutes of frames).
    const PlayResult* play(const std::string& dataFile, bool autoplay) {
        std::string reason;
        EXPECT_TRUE(PlayRunner::enterPackagedSong(dataFile, reason)) << reason;
        frames(1);
        screen = dynamic_cast<GameScene*>(runningLayer());
        EXPECT_NE(screen, nullptr);
        if (autoplay) {
            EXPECT_TRUE(AutoPlayer::attachToRunningScene());
        }
        for (int frame = 0; frame < 600 * 60 && !GameScene::lastResult(); ++frame) {
            frames(1);
            if (screen) keepNotes();
        }
        return GameScene::lastResult() ? &*GameScene::lastResult() : nullptr;
    }
    // Holds every note that has been on the screen, to see afterwards that nothing else does.
    void keepNotes() {
        for (const auto& child : screen->getChildren())
            if (auto* note = dynamic_cast<BubbleBase*>(child.get()))
                if (std::find(seen.begin(), seen.end(), note) == seen.end()) seen.emplace_back(note);
    }
    GameScene* screen = nullptr;
    std::vector<RefPtr<BubbleBase>> seen;
};

TEST_F(AutoPlayerSongTest, HitsEveryNoteOfEachPackagedSong) {
    for (const auto& row : PlayRunner::packagedSongs()) {
        const std::string dataFile = row.at(3);
        SCOPED_TRACE(dataFile);
        GameScene::clearLastResult();
        const PlayResult* result = play(dataFile, true);
        ASSERT_NE(result, nullptr);
        EXPECT_TRUE(result->win);
        EXPECT_GT(result->notes, 20);
        EXPECT_EQ(result->record.misses, 0) << "misses and order errors";
        EXPECT_EQ(result->record.hitMedal, 0) << "hit medal";
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->getHits(), result->notes);
        EXPECT_GT(seen.size(), 10u);
        for (const auto& note : seen) {
            EXPECT_EQ(note->getParent(), nullptr) << "note " << note->getId();
            EXPECT_EQ(note->referenceCount(), 1) << "note " << note->getId() << " is still held elsewhere";
        }
        seen.clear();
    }
}

TEST_F(AutoPlayerSongTest, WithoutThePlayerEveryNoteIsMissed) {
    const PlayResult* result = play("night_train.dat", false);
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->win);
    EXPECT_EQ(screen->getHits(), 0);
    EXPECT_GT(screen->getMisses(), 0);
}
