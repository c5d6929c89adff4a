// The play loop on the music clock: one event per step, section changes first, key notes at
// section starts, groups that do not fit, spinners scored at the section change, double
// score, the end of the song, a screen with no free place, and whole packaged songs.

#include "GameSceneFixture.h"
#include "engine/platform/AudioEngine.h"
#include "notes/KeyBubble.h"
#include "notes/SingleBubble.h"
#include "notes/SliderBubble.h"
#include "notes/Spiner.h"
#include "play/AutoPlayer.h"

namespace {

using engine::AudioOp;

class PlayLoopTest : public GameSceneFixture {
protected:
    // Enters with the sections and runs the count-down: the loop's first step is next.
    GameScene* play(int count, const std::string& sections, const char* fixed = kFixed) {
        GameScene* s = enterWith(dataText(count, sections, fixed));
        EXPECT_NE(s, nullptr);
        if (!s) return nullptr;
        for (int frame = 0; frame < 6 * 60 && !s->isPlaying(); ++frame) frames(1);
        EXPECT_TRUE(s->isPlaying());
        return s;
    }

    // Runs frames until the music clock has reached `t` (the loop may stop earlier).
    void advanceSong(GameScene& s, float t) {
        for (int frame = 0; frame < 600 * 60 && s.isPlaying() && s.getSongTime() < t; ++frame) frames(1);
    }

    // The number shown by a tap note or the first number of a slider.
    static int firstNumber(BubbleBase* note) {
        if (auto* tap = dynamic_cast<SingleBubble*>(note)) return tap->getShownNumber();
        if (auto* slider = dynamic_cast<SliderBubble*>(note)) return slider->getStartBubble()->getShownNumber();
        return 0;
    }
};

TEST_F(PlayLoopTest, EventsDueTogetherFireInConsecutiveSteps) {
    GameScene* s = play(1, "2|10|0|3|1|0");  // three note events at 1.0
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->getTimeline().size(), 3u);
    advanceSong(*s, 1.0f);
    std::vector<size_t> left{s->getTimeline().size()};
    for (int i = 0; i < 3; ++i) {
        frames(1);
        left.push_back(s->getTimeline().size());
    }
    EXPECT_EQ(left, (std::vector<size_t>{2, 1, 0, 0}));
    EXPECT_GE(s->getNoteIdCounter(), 2);
}

TEST_F(PlayLoopTest, AnEndedSectionChangesBeforeTheNextEvent) {
    // Section 5 ends at 3, so it changes at 2.0; section 6 brings a key note and two notes at 2.0.
    GameScene* s = play(2, "1|3|1|1|0|0#3|10|0|2|1|0");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->getTimeline().size(), 3u);
    while (s->isPlaying() && s->getSectionIndex() == 5) frames(1);
    EXPECT_GE(s->getSongTime(), 2.0f);
    EXPECT_EQ(s->getTimeline().size(), 3u);  // the change took the whole step
    EXPECT_EQ(s->getSectionKind(), 1);
    frames(1);
    EXPECT_EQ(s->getTimeline().size(), 2u);
    ASSERT_EQ(s->getLiveNotes().size(), 1u);
    EXPECT_NE(dynamic_cast<KeyBubble*>(s->getLiveNotes()[0].get()), nullptr);
    EXPECT_EQ(s->getColourGroup(), 1);
    frames(1);
    ASSERT_EQ(s->getLiveNotes().size(), 2u);
    EXPECT_EQ(firstNumber(s->getLiveNotes()[1].get()), 2);  // the group after the key note's 1
}

TEST_F(PlayLoopTest, TheFirstSectionHasNoKeyNoteAndStartsAtTwo) {
    GameScene* s = play(1, "2|10|1|1|1|0");
    ASSERT_NE(s, nullptr);
    advanceSong(*s, 1.05f);
    ASSERT_EQ(s->getLiveNotes().size(), 1u);
    BubbleBase* note = s->getLiveNotes()[0].get();
    EXPECT_EQ(dynamic_cast<KeyBubble*>(note), nullptr);
    EXPECT_EQ(firstNumber(note), 2);
    EXPECT_EQ(note->getParent(), s);
    EXPECT_EQ(s->getColourGroup(), 0);
    EXPECT_EQ(s->getNoteIdCounter(), s->getLiveNoteCount());
}

TEST_F(PlayLoopTest, AGroupThatDoesNotFitIsDropped) {
    // Groups of 3 at 1.0 and 3.0: the first group is still on the screen when the second is due.
    GameScene* s = play(1, "2|20|4|6|2|3");
    ASSERT_NE(s, nullptr);
    advanceSong(*s, 1.1f);
    EXPECT_EQ(s->getLiveNoteCount(), 3);
    EXPECT_EQ(s->getNoteIdCounter(), 3);
    EXPECT_EQ(s->getNoteNumber(), 4);  // numbers 2, 3 and 4 were shown
    advanceSong(*s, 3.1f);
    EXPECT_TRUE(s->getTimeline().empty());
    EXPECT_EQ(s->getNoteIdCounter(), 3);
}

TEST_F(PlayLoopTest, ASpinnerIsScoredAndRemovedAtTheSectionChange) {
    // A 3 s spinner at 1.0; its section ends at 6, so it is scored at 5.0.
    GameScene* s = play(2, "2|6|3|0|3|0#6|30|1|1|0|0");
    ASSERT_NE(s, nullptr);
    advanceSong(*s, 1.1f);
    Spiner* spinner = s->getSpinner();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->getParent(), s);
    EXPECT_EQ(spinner->getPosition(), engine::Vec2(400, 240));

    // Circle clockwise around the centre for a while.
    const engine::Vec2 centre = spinner->getPosition();
    press(centre + engine::Vec2(0, 100));
    for (int step = 1; step <= 360 * 4 / 6; ++step) {
        const float a = engine::degreesToRadians(static_cast<float>(step * 6));
        move(centre + engine::Vec2(100 * std::sin(a), 100 * std::cos(a)));
        if (step % 4 == 0) frames(1);
    }
    release(centre + engine::Vec2(0, 100));
    advanceSong(*s, 4.9f);
    const int turns = static_cast<int>(s->getSpinner()->getTurns());
    ASSERT_GE(turns, 3);
    ASSERT_LT(turns, 5);

    advanceSong(*s, 5.0f);
    frames(1);
    EXPECT_EQ(s->getSpinner(), nullptr);
    for (const auto& child : s->getChildren()) EXPECT_EQ(dynamic_cast<Spiner*>(child.get()), nullptr);
    EXPECT_FLOAT_EQ(s->getScore(), turns * 100.f + turns * 10.f);  // turns, then the chain paid
    EXPECT_EQ(s->getMaxCombo(), turns);
    EXPECT_EQ(s->getDoubleScoreMode(), 1);

    // Double score lasts 5 s of play in all.
    const float switchedOn = s->getSongTime();
    advanceSong(*s, switchedOn + 4.9f);
    EXPECT_EQ(s->getDoubleScoreMode(), 1);
    advanceSong(*s, switchedOn + 5.2f);
    EXPECT_EQ(s->getDoubleScoreMode(), 0);
    EXPECT_GT(s->getDoubleScoreTime(), 5.f);
}

TEST_F(PlayLoopTest, TheSongEndsAndTheResultWaitsForTheLastReport) {
    // Music ends at 4 s, the game 2 s later; one note at 1.0 that is never touched.
    GameScene* s = play(1, "2|100|1|1|1|0", "100|100|5|10|10#0.9|0.7|0.5#0.9|0.7|0.5#0.9|0.7|0.5#2|100|10|5|4|");
    ASSERT_NE(s, nullptr);
    advanceSong(*s, 3.9f);
    EXPECT_TRUE(engine::AudioEngine::instance().isBackgroundMusicPlaying());
    advanceSong(*s, 4.1f);
    EXPECT_FALSE(engine::AudioEngine::instance().isBackgroundMusicPlaying());
    EXPECT_FALSE(s->isGameOver());
    advanceSong(*s, 6.5f);
    EXPECT_TRUE(s->isGameOver());
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(logContains("stopgame"));
    EXPECT_GE(audio().count(AudioOp::StopAllEffects), 1u);

    for (int second = 0; second < 3 && !GameScene::lastResult(); ++second) advance(1.0f);
    ASSERT_TRUE(GameScene::lastResult().has_value());
    const auto& result = *GameScene::lastResult();
    EXPECT_TRUE(result.win);
    EXPECT_GE(result.notes, 1);
    EXPECT_EQ(result.record.misses, result.notes);  // every note missed
    EXPECT_EQ(s->getLiveNoteCount(), 0);
}

TEST_F(PlayLoopTest, TheResultWaitsForANoteStillOnTheScreenAtTheSongsEnd) {
    // Music ends at 4 s, the game 2 s later; the only note is one held on the screen.
    GameScene* s = play(1, "0|100|1|1|0|0", "100|100|5|10|10#0.9|0.7|0.5#0.9|0.7|0.5#0.9|0.7|0.5#2|100|10|5|4|");
    ASSERT_NE(s, nullptr);
    auto note = s->getBubble(NoteKind::TAP_NOTE, 0, 0, false, 2);
    ASSERT_NE(note, nullptr);
    s->addChild(note, static_cast<int>(NoteKind::TAP_NOTE));
    note->pauseSchedulerAndActions();  // it never reports by itself
    advanceSong(*s, 6.5f);
    ASSERT_TRUE(s->isGameOver());
    advance(3.0f);
    EXPECT_FALSE(GameScene::lastResult().has_value()) << "the result must wait for the note still on the screen";

    s->countCallback(note->getId(), HitResult::MISS, 0);
    for (int second = 0; second < 2 && !GameScene::lastResult(); ++second) advance(1.0f);
    ASSERT_TRUE(GameScene::lastResult().has_value());
    EXPECT_TRUE(GameScene::lastResult()->win);
    EXPECT_EQ(GameScene::lastResult()->notes, 1);
    EXPECT_EQ(GameScene::lastResult()->record.misses, 1);
}

TEST_F(PlayLoopTest, AScreenWithNoFreePlaceGivesUpAndCountsNothing) {
    GameScene* s = enterWith(dataText(1, "0|1000|1|1|0|0"));
    ASSERT_NE(s, nullptr);
    int created = 0;
    for (; created < 200; ++created) {
        const int ids = s->getNoteIdCounter(), live = s->getLiveNoteCount();
        const size_t occupied = s->getPlacement().getOccupiedRects().size();
        auto note = s->getBubble(NoteKind::TAP_NOTE, 0, 0, false, 2);
        if (!note) {
            EXPECT_EQ(s->getNoteIdCounter(), ids);
            EXPECT_EQ(s->getLiveNoteCount(), live);
            EXPECT_EQ(s->getPlacement().getOccupiedRects().size(), occupied);
            break;
        }
        s->addChild(note, static_cast<int>(NoteKind::TAP_NOTE));
    }
    EXPECT_LT(created, 200);
    EXPECT_EQ(static_cast<int>(s->getLiveNotes().size()), created);
    EXPECT_TRUE(logContains("no free place"));
    EXPECT_EQ(s->getBubble(NoteKind::SLIDER, 0, 0, false, 2), nullptr);
    EXPECT_EQ(s->getBubble(NoteKind::KEY_NOTE, 0, 0, false, 1), nullptr);
}

TEST_F(PlayLoopTest, APackagedSongPlaysToItsResult) {
    const struct { bool autoplay; bool win; } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        GameScene::clearLastResult();
        GameScene* s = enter(songRow("night_train.dat", "5", "night_train.mp3"));
        ASSERT_NE(s, nullptr);
        if (c.autoplay) {
            ASSERT_TRUE(AutoPlayer::attachToRunningScene());
        }
        for (int frame = 0; frame < 120 * 60 && !GameScene::lastResult(); ++frame) frames(1);
        ASSERT_TRUE(GameScene::lastResult().has_value()) << "autoplay " << c.autoplay;
        const auto& result = *GameScene::lastResult();
        EXPECT_EQ(result.win, c.win) << "autoplay " << c.autoplay;
        if (c.autoplay) {
            EXPECT_EQ(result.record.misses, 0);
            EXPECT_EQ(result.record.hitMedal, 0);  // hit medal
        } else {
            EXPECT_EQ(s->getHits(), 0);
            EXPECT_EQ(result.record.misses, result.notes);  // every judged note missed
        }
    }
}

}  // namespace
