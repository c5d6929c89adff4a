// End-to-end tests of touches at their own time: a touches file whose times lie off every
// frame grid gives the same result at any frame rate with --touch-time exact, and the same
// file moved later by an offset gives, with that --offset, the result of the unmoved file.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "HeadlessProcess.h"
#include "SongFiles.h"
#include "replay/Replay.h"
#include "replay/ReplayStore.h"
#include "support/TempFolder.h"

namespace e2e {
namespace {

// Off the 1/60 s frames of the game the touches come from, and far (65 µs) from every
// 1/512 s sub-step boundary, so no rounding of the clocks can move a touch across one.
constexpr double kOffGrid = 0.5 / 7680;

// The touches file's words, in the order of engine::TouchPhase.
constexpr const char* kPhaseWords[] = {"began", "moved", "ended", "cancelled"};

class TouchTimeTest : public ::testing::Test {
protected:
    HostRun run(const std::string& name, std::vector<std::string> args) {
        std::vector<std::string> all{"--audio", "null", "--resources", resourcesDir(), "--cache-dir", temp_ / "cache",
                                     "--data-dir", temp_ / name, "--no-render", "--play", "night_train.dat"};
        all.insert(all.end(), args.begin(), args.end());
        HostRun result = runHeadless(all);
        EXPECT_FALSE(result.timedOut) << result.transcript();
        EXPECT_EQ(result.exitCode, 0) << result.transcript();
        return result;
    }

    // The touches of a game the built-in player played, as a touches file: each at the time
    // of the frame it came in plus kOffGrid, plus `later`.
    std::string touchesOfPlayedGame(double later) {
        if (!played_) {
            const HostRun game = run("autoplay", {"--autoplay"});
            std::string error;
            played_ = ReplayStore::load(temp_ / "autoplay/replays/0000000001.replay", error);
            EXPECT_TRUE(played_) << error << game.transcript();
            if (!played_) return {};
        }
        std::vector<double> frameStart{0};
        for (float step : played_->frames) frameStart.push_back(frameStart.back() + static_cast<double>(step));
        const std::string file = temp_ / ("touches" + std::to_string(static_cast<int>(later * 1000)) + ".txt");
        std::ofstream out(file);
        for (const ReplayTouch& touch : played_->touches) {
            char line[128];
            for (const engine::TouchPoint& point : touch.points) {
                std::snprintf(line, sizeof line, "%.6f %s %d %.3f %.3f\n", frameStart[touch.frame] + kOffGrid + later,
                              kPhaseWords[static_cast<int>(touch.phase)], point.id, static_cast<double>(point.view.x),
                              static_cast<double>(point.view.y));
                out << line;
            }
        }
        return file;
    }

    TempFolder temp_;
    std::optional<Replay> played_;
};

TEST_F(TouchTimeTest, ExactTouchTimesGiveOneResultAtEveryFrameRate) {
    const std::string touches = touchesOfPlayedGame(0);
    ASSERT_FALSE(touches.empty());
    const std::string at60 = run("fps60", {"--touches", touches, "--touch-time", "exact", "--fps", "60"}).resultLine();
    EXPECT_EQ(at60.find("score=0 "), std::string::npos) << "the touches hit notes: " << at60;
    EXPECT_NE(at60.find("win=1"), std::string::npos) << at60;
    for (const char* fps : {"30", "144"})
        EXPECT_EQ(run(std::string("fps") + fps, {"--touches", touches, "--touch-time", "exact", "--fps", fps}).resultLine(),
                  at60)
            << "at " << fps << " frames a second";
}

// A game played on the sub-steps records them, so watching its replay plays the same game.
TEST_F(TouchTimeTest, AGamePlayedWithExactTouchTimesWatchesToItsOwnResult) {
    const HostRun played = run("exact", {"--autoplay", "--touch-time", "exact"});
    std::string error;
    const auto replay = ReplayStore::load(temp_ / "exact/replays/0000000001.replay", error);
    ASSERT_TRUE(replay) << error << played.transcript();
    EXPECT_EQ(replay->subStepTicks, static_cast<uint32_t>(Replay::kStepTicksPerSecond / 512));
    const HostRun watched = runHeadless({"--audio", "null", "--resources", resourcesDir(), "--cache-dir", temp_ / "cache",
                                         "--data-dir", temp_ / "watch", "--no-render", "--replay",
                                         temp_ / "exact/replays/0000000001.replay"});
    EXPECT_EQ(watched.exitCode, 0) << watched.transcript();
    EXPECT_NE(played.resultLine(), "");
    EXPECT_EQ(watched.resultLine(), played.resultLine()) << watched.transcript();
}

TEST_F(TouchTimeTest, AnOffsetMovesTheNotesAsLateAsTheTouchesMoved) {
    const std::string unmoved = touchesOfPlayedGame(0);
    const std::string moved = touchesOfPlayedGame(0.120);
    ASSERT_FALSE(unmoved.empty());
    const std::string expected =
        run("unmoved", {"--touches", unmoved, "--touch-time", "exact", "--offset", "0"}).resultLine();
    EXPECT_EQ(run("moved", {"--touches", moved, "--touch-time", "exact", "--offset", "120"}).resultLine(), expected);
    // Without the offset the moved touches come 120 ms late for every note.
    EXPECT_NE(run("late", {"--touches", moved, "--touch-time", "exact", "--offset", "0"}).resultLine(), expected);
}

}  // namespace
}  // namespace e2e
