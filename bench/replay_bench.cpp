// Replays. BM_VerifyReplay: running the recorded game of the 2-minute packaged song
// (moon_harbour, played by the built-in player) again without drawing, as the game server does
// to check a grade; goal under 50 ms, with the replay under 16 KB (counter `bytes`).
// BM_Frame/BM_RecordedFrame: an empty frame without and with the recorder's per-frame work.
//   build/bench/replay_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/ScreenMetrics.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/Node.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Settings.h"
#include "play/AutoPlayer.h"
#include "play/GameScene.h"
#include "play/PlayRunner.h"
#include "play/ReplayPlayback.h"
#include "play/ReplayRecorder.h"

namespace {

using engine::Director;

constexpr float kFrame = 1.f / 60;
constexpr const char* kSong = "moon_harbour.dat";
constexpr int kMaxFrames = 60 * 300;

class Bench {
public:
    Bench() {
        engine::setLogSink([](const std::string&) {});
        folder_ = std::filesystem::temp_directory_path() / "vonaro-replay-bench";
        std::filesystem::create_directories(folder_);
        engine::Settings& settings = engine::Settings::instance();
        settings.setResourcesDir(VONARO_BENCH_RESOURCES);
        settings.setCacheDir(folder_.string() + "/");
        settings.setDataDir(folder_.string() + "/");
        engine::AudioEngine::instance().useNullBackend();
        Director* director = Director::getInstance();
        director->setFrameSize(800, 480);
        director->setDesignResolutionSize(800, 480, engine::ResolutionPolicy::ShowAll);
        updateScreenMetrics();
    }
    ~Bench() {
        Director::resetInstance();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        engine::setLogSink({});
    }

    // Plays the song with the built-in player; false when no result came.
    bool record() {
        GameScene::clearLastResult();
        std::string reason;
        if (!PlayRunner::enterPackagedSong(kSong, reason)) return false;
        for (int i = 0; i < kMaxFrames && !GameScene::lastResult(); ++i) {
            Director::getInstance()->mainLoop(kFrame);
            AutoPlayer::attachToRunningScene();
        }
        return GameScene::lastResult() && GameScene::lastReplay();
    }

private:
    std::filesystem::path folder_;
};

void BM_VerifyReplay(benchmark::State& state) {
    Bench bench;
    if (!bench.record()) {
        state.SkipWithError("the song was not played to its result");
        return;
    }
    const Replay replay = *GameScene::lastReplay();
    const std::string expected = GameScene::lastResult()->describe();
    for (auto _ : state) {
        GameScene::clearLastResult();
        ReplayPlayback playback(replay);
        std::string error;
        if (!playback.run(error) || !GameScene::lastResult() || GameScene::lastResult()->describe() != expected) {
            state.SkipWithError(("the replay did not give the recorded result: " + error).c_str());
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(replay.encode().size());
    state.counters["frames"] = static_cast<double>(replay.frames.size());
    state.counters["touches"] = static_cast<double>(replay.touches.size());
}
BENCHMARK(BM_VerifyReplay)->Unit(benchmark::kMillisecond);

void frames(benchmark::State& state, bool recorded) {
    Bench bench;
    auto target = engine::Node::create();
    ReplayRecorder recorder;
    recorder.begin({"1"}, {}, {});
    Director* director = Director::getInstance();
    director->getScheduler()->schedule(
        target.get(), "frame", [&recorder, recorded](float) { if (recorded) recorder.tick(); }, 0.f);
    for (auto _ : state) {
        director->mainLoop(kFrame);
        // A long run starts a fresh recording now and then, as a new game would.
        if (state.iterations() % 100000 == 0) recorder.begin({"1"}, {}, {});
    }
}
void BM_Frame(benchmark::State& state) { frames(state, false); }
void BM_RecordedFrame(benchmark::State& state) { frames(state, true); }
BENCHMARK(BM_Frame)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RecordedFrame)->Unit(benchmark::kNanosecond);

}  // namespace
