// Merged sub-steps against plain ones: a whole song played with touches at their own times
// (off every frame and sub-step boundary) gives the same game whether the director runs every
// 1/512 s sub-step on its own or merges those in which nothing falls due: the same result
// line, the same judgement of every note, the same timing of every hit, at 30, 60 and 144
// frames a second, and the same recorded replay. The timers that run alone (the health bar's
// steps, the notes' scale counts), which merged updates fire inside themselves, leave the bar
// and every count as stepping one by one does at every frame. Merging must also have happened,
// or the comparison proves nothing.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "GameSceneFixture.h"
#include "app/GameHost.h"
#include "notes/SingleBubble.h"
#include "play/BloodBar.h"
#include "replay/Replay.h"

namespace {

using engine::Director;

// Singles (with sliders among them) from 2 s, groups of three from 30 s, music to 60 s.
constexpr const char* kSections = "2|30|28|40|1|0#30|58|28|20|2|3";
// A tap note is touched this long after a frame first shows it, and let go a little later;
// the extra 65 µs keep every touch far from the 1/512 s grid.
constexpr double kTouchAge = 0.3;
constexpr double kHold = 0.05;
constexpr double kOffGrid = 0.5 / 7680;

struct Game {
    std::string result;
    std::map<int, HitResult> judged;  // each note's judgement, as last seen on the screen
    // At every frame's end: the song's time, the score, the health bar's two bars and each
    // live note's judgement, scale and scale count, so an event run a sub-step early or late
    // shows where it happened.
    std::vector<std::string> frames;
    size_t hits = 0, early = 0, late = 0;
    int meanMs = 0, spreadMs = 0;
    unsigned long updates = 0;
    std::optional<Replay> replay;
};

class SubStepMergingTest : public GameSceneFixture {
protected:
    struct PlannedTouch {
        double time;
        engine::TouchPhase phase;
        engine::TouchPoint point;
    };

    Game play(double frameSeconds, bool merging) {
        Director* director = Director::getInstance();
        director->setSubStepSeconds(GameHost::kSubStepSeconds);
        director->setSubStepMerging(merging);
        GameScene::clearLastResult();
        Replay::setRandomGeneratorState({7, 11, 13});  // the same placements in every game
        writeCacheFile("merge.dat", dataText(2, kSections));
        GameApp::ChangeScene(SceneId::kGame, songRow("merge.dat"));
        GameHost::frame(static_cast<float>(frameSeconds));
        auto* screen = dynamic_cast<GameScene*>(runningLayer());
        EXPECT_NE(screen, nullptr);
        Game game;
        const unsigned long updatesBefore = director->getTotalUpdates();
        for (int frame = 0; screen && frame < 80 / frameSeconds && !GameScene::lastResult(); ++frame) {
            queueTouchesOfNextFrame(frameSeconds);
            GameHost::frame(static_cast<float>(frameSeconds));
            if (!GameScene::lastResult()) watch(*screen, game);
        }
        EXPECT_TRUE(GameScene::lastResult()) << "the song ran to its result";
        if (!GameScene::lastResult() || !screen) return game;
        game.result = GameScene::lastResult()->describe();
        const HitTiming& timing = screen->getTiming();
        game.hits = timing.count();
        game.early = timing.earlyCount();
        game.late = timing.lateCount();
        game.meanMs = timing.meanMs();
        game.spreadMs = timing.spreadMs();
        game.updates = director->getTotalUpdates() - updatesBefore;
        game.replay = GameScene::lastReplay();
        GameHost::shutdown();
        return game;
    }

    // Plans a touch for every tap note seen for the first time and notes every judgement.
    void watch(const GameScene& screen, Game& game) {
        const double now = Director::getInstance()->getClock();
        std::string frame = std::to_string(screen.getSongTime()) + " " + std::to_string(screen.getScore());
        if (const BloodBar* bar = screen.getBloodBar())
            frame += " bar " + std::to_string(bar->getMainPercentage()) + "/" + std::to_string(bar->getSecondPercentage());
        for (const auto& note : screen.getLiveNotes()) {
            game.judged[note->getId()] = note->getResult();
            frame += " " + std::to_string(note->getId()) + ":" + std::to_string(static_cast<int>(note->getResult())) + ":" +
                     std::to_string(note->getScaleX()) + ":" + std::to_string(note->getScaleTimerValue());
            if (const engine::Node* ball = note->getChildByTag(SingleBubble::kBallTag))
                frame += "/" + std::to_string(ball->getScaleX());
            auto* tap = dynamic_cast<SingleBubble*>(note.get());
            if (!tap || tap->getRole() != BubbleRole::ROLE_TAP || !planned_.insert(note->getId()).second) continue;
            const engine::Vec2 centre = tap->getRect().origin + engine::Vec2{tap->getRect().size.width / 2,
                                                                              tap->getRect().size.height / 2};
            const engine::TouchPoint point{note->getId(), centre};
            const double at = now + kTouchAge + kOffGrid;
            touches_.push_back({at, engine::TouchPhase::Began, point});
            touches_.push_back({at + kHold, engine::TouchPhase::Ended, point});
        }
        game.frames.push_back(std::move(frame));
    }

    // Hands the director the touches whose time falls within the coming frame, with their age
    // at its end.
    void queueTouchesOfNextFrame(double frameSeconds) {
        Director* director = Director::getInstance();
        const double frameEnd = director->getClock() + frameSeconds;
        std::vector<PlannedTouch> later;
        std::stable_sort(touches_.begin(), touches_.end(),
                         [](const PlannedTouch& a, const PlannedTouch& b) { return a.time < b.time; });
        for (const PlannedTouch& touch : touches_) {
            if (touch.time <= frameEnd) director->queueTouches(touch.phase, {touch.point}, frameEnd - touch.time, true);
            else later.push_back(touch);
        }
        touches_ = std::move(later);
    }

    void clearPlan() {
        touches_.clear();
        planned_.clear();
    }

    std::vector<PlannedTouch> touches_;
    std::set<int> planned_;
};

TEST_F(SubStepMergingTest, MergedSubStepsGiveThePlainSteppingsGameAtEveryFrameRate) {
    for (const double fps : {30.0, 60.0, 144.0}) {
        SCOPED_TRACE(fps);
        clearPlan();
        const Game plain = play(1.0 / fps, false);
        clearPlan();
        const Game merged = play(1.0 / fps, true);
        ASSERT_FALSE(plain.result.empty());
        EXPECT_GT(plain.hits, 20u) << "the touches hit tap notes: " << plain.result;
        EXPECT_GT(plain.judged.size(), 50u);
        EXPECT_EQ(merged.result, plain.result);
        EXPECT_EQ(merged.judged, plain.judged);
        ASSERT_EQ(merged.frames.size(), plain.frames.size());
        for (size_t i = 0; i < plain.frames.size(); ++i) ASSERT_EQ(merged.frames[i], plain.frames[i]) << "frame " << i;
        EXPECT_EQ(merged.hits, plain.hits);
        EXPECT_EQ(merged.early, plain.early);
        EXPECT_EQ(merged.late, plain.late);
        EXPECT_EQ(merged.meanMs, plain.meanMs);
        EXPECT_EQ(merged.spreadMs, plain.spreadMs);
        // The replay records each merged sub-step as a step of its own: the same replay.
        ASSERT_TRUE(plain.replay && merged.replay);
        EXPECT_EQ(merged.replay->frames.size(), plain.replay->frames.size());
        EXPECT_EQ(merged.replay->touches.size(), plain.replay->touches.size());
        EXPECT_TRUE(*merged.replay == *plain.replay);
        // Plain stepping runs every sub-step; merging leaves most of them to one update a frame.
        EXPECT_LT(merged.updates * 2, plain.updates) << merged.updates << " updates merged, " << plain.updates << " plain";
    }
}

}  // namespace
