// Watching a recorded game in a window: the markers follow the fingers that are down, and the
// watched game, run by host frames of any length, keeps its recorded pace and ends with the
// recorded result.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/director/Director.h"
#include "play/AutoPlayer.h"
#include "play/GameScene.h"
#include "play/PlayRunner.h"
#include "replay/ReplayMarkers.h"
#include "replay/ReplayPlayback.h"
#include "replay/ReplayWatcher.h"
#include "support/GameTestFixture.h"

namespace {

using engine::TouchPhase;

class ReplayWatcherTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        GameScene::clearLastResult();
    }
};

TEST_F(ReplayWatcherTest, MarkersFollowTheFingersThatAreDown) {
    auto markers = ReplayMarkers::create();
    const float half = ReplayMarkers::kSide / 2;
    struct Step {
        TouchPhase phase;
        std::vector<engine::TouchPoint> points;
        size_t shown;
    };
    const Step steps[] = {
        {TouchPhase::Began, {{1, {100.f, 50.f}}}, 1},
        {TouchPhase::Moved, {{1, {120.5f, 60.f}}}, 1},
        {TouchPhase::Began, {{2, {300.f, 200.f}}}, 2},
        {TouchPhase::Ended, {{1, {121.f, 60.f}}}, 1},
        {TouchPhase::Ended, {{7, {0.f, 0.f}}}, 1},  // a finger never seen down
        {TouchPhase::Cancelled, {{2, {300.f, 200.f}}}, 0},
    };
    for (const Step& step : steps) {
        markers->apply({0, false, step.phase, step.points});
        EXPECT_EQ(markers->shownCount(), step.shown);
        EXPECT_EQ(markers->getChildren().size(), step.shown) << "a lifted finger's marker leaves the screen";
        const engine::TouchPoint& point = step.points[0];
        if (engine::LayerColor* marker = markers->markerOf(point.id)) {
            EXPECT_FLOAT_EQ(marker->getPositionX(), point.view.x - half);
            EXPECT_FLOAT_EQ(marker->getPositionY(), point.view.y - half);
        }
    }
}

TEST_F(ReplayWatcherTest, HostFramesOfAnyLengthShowTheGameAtItsPaceToItsResult) {
    std::string reason;
    ASSERT_TRUE(PlayRunner::enterPackagedSong("night_train.dat", reason)) << reason;
    frames(1);
    ASSERT_TRUE(AutoPlayer::attachToRunningScene());
    for (int i = 0; i < 60 * 300 && !GameScene::lastResult(); ++i) frames(1);
    ASSERT_TRUE(GameScene::lastResult() && GameScene::lastReplay());
    const std::string played = GameScene::lastResult()->describe();
    const Replay replay = *GameScene::lastReplay();
    double recorded = 0;
    for (float step : replay.frames) recorded += static_cast<double>(step);

    GameScene::clearLastResult();
    ReplayWatcher watcher(replay);
    ASSERT_TRUE(watcher.begin(reason)) << reason;
    // A window whose frames come late and early by turns.
    const float hostSteps[] = {0.007f, 0.031f, 0.016f, 0.0101f};
    double shown = 0;
    size_t mostMarkers = 0;
    for (size_t i = 0; !watcher.finished() && shown < recorded + 1; ++i) {
        const float dt = hostSteps[i % std::size(hostSteps)];
        watcher.frame(dt);
        shown += static_cast<double>(dt);
        mostMarkers = std::max(mostMarkers, watcher.markers()->shownCount());
    }
    ASSERT_TRUE(GameScene::lastResult());
    EXPECT_EQ(GameScene::lastResult()->describe(), played);
    // The last recorded frame ran in the host frame that reached its time.
    EXPECT_GE(shown, recorded - 1e-6);
    EXPECT_LT(shown, recorded + 0.031 + 1e-6);
    EXPECT_GE(mostMarkers, 1u) << "the built-in player's fingers were drawn";
    EXPECT_EQ(watcher.markers()->shownCount(), 0u) << "every finger lifted by the end";
}

// As the desktop host passes real elapsed time: a game of uneven frames, recorded and run
// again, gives its result exactly.
TEST_F(ReplayWatcherTest, AGameOfUnevenFramesReplaysExactly) {
    std::string reason;
    ASSERT_TRUE(PlayRunner::enterPackagedSong("night_train.dat", reason)) << reason;
    frames(1);
    ASSERT_TRUE(AutoPlayer::attachToRunningScene());
    const float hostSteps[] = {0.0166f, 0.0171f, 0.0158f, 0.0334f, 0.0092f};
    for (size_t i = 0; i < 60 * 300 && !GameScene::lastResult(); ++i)
        engine::Director::getInstance()->mainLoop(hostSteps[i % std::size(hostSteps)]);
    ASSERT_TRUE(GameScene::lastResult() && GameScene::lastReplay());
    const std::string played = GameScene::lastResult()->describe();
    const Replay replay = *GameScene::lastReplay();
    EXPECT_NE(std::find(replay.frames.begin(), replay.frames.end(), 0.0334f), replay.frames.end());

    GameScene::clearLastResult();
    ReplayPlayback playback(replay);
    ASSERT_TRUE(playback.run(reason)) << reason;
    ASSERT_TRUE(GameScene::lastResult());
    EXPECT_EQ(GameScene::lastResult()->describe(), played);
    // Encoded and read back, the steps are bit for bit the same.
    const auto reread = Replay::decode(replay.encode(), reason);
    ASSERT_TRUE(reread) << reason;
    EXPECT_TRUE(reread->frames == replay.frames);
}

}  // namespace
