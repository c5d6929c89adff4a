// Replays of the 2-minute packaged song (moon_harbour, played by the built-in player), each
// recorded three ways (the argument): 0 in the headless host's fixed 1/60 s frames; 1 and 2
// in the desktop host's steps, made by its FrameStepClock from real frame lengths the host
// measured under Xvfb (bench/data/desktop_frames_60hz.txt and _144hz.txt, 30 s each, used
// over and over).
// BM_VerifyReplay: running the recorded game again without drawing, as the game server does
// to check a grade; goal under 50 ms, with the replay under 16 KB (counter `bytes`).
// BM_ServerVerify: the game server's whole check of that game's grade (decoding the field,
// the data file's hash, playing it again on the checker's game thread, comparing the
// result), as CPU time of the process; goal under 50 ms.
// BM_EncodeReplay: writing the replay (it is written on the frame the game ends).
// BM_Frame/BM_RecordedFrame: an empty frame without and with the recorder's per-frame work.
//   build/bench/replay_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/nodes/Node.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Settings.h"
#include "ground/ScreenMetrics.h"
#include "play/AutoPlayer.h"
#include "play/GameScene.h"
#include "play/PlayRunner.h"
#include "replay/FrameStepClock.h"
#include "replay/ReplayPlayback.h"
#include "replay/ReplayRecorder.h"
#include "replay/ReplayText.h"

#if defined(VONARO_BENCH_SERVER_CHECKS)
#include "ReplaySimulator.h"
#include "SongCatalogue.h"
#include "Storage.h"
#endif

namespace {

using engine::Director;

constexpr float kFrame = 1.f / 60;
constexpr const char* kSong = "moon_harbour.dat";
constexpr int kMaxFrames = 144 * 300;
// The desktop host's longest step (hosts/desktop/DesktopHost.h).
constexpr double kLongestHostStep = 0.25;

// Real frame lengths in seconds from a fixture of the bench (microseconds, one a line, "#"
// lines are notes); empty when it cannot be read.
std::vector<double> realFrames(const std::string& name) {
    std::ifstream in(std::string(VONARO_BENCH_DATA) + "/" + name);
    std::vector<double> lengths;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lengths.push_back(std::stod(line) / 1e6);
    return lengths;
}

// The frame steps of one way of recording (the benches' argument): 0 fixed, 1 and 2 the
// desktop host's clock over a fixture's real frame lengths, over and over.
class HostSteps {
public:
    explicit HostSteps(int64_t host)
        : realFrames_(host == 0 ? std::vector<double>{}
                                : realFrames(host == 1 ? "desktop_frames_60hz.txt" : "desktop_frames_144hz.txt")),
          fixed_(host == 0) {}

    [[nodiscard]] bool readable() const { return fixed_ || !realFrames_.empty(); }
    float next() { return fixed_ ? kFrame : clock_.step(realFrames_[next_++ % realFrames_.size()]); }

private:
    std::vector<double> realFrames_;
    bool fixed_;
    FrameStepClock clock_{kLongestHostStep};
    size_t next_ = 0;
};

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

    // Plays the song with the built-in player in the steps of `host`; false when no result came.
    bool record(int64_t host) {
        GameScene::clearLastResult();
        HostSteps steps(host);
        std::string reason;
        if (!steps.readable() || !PlayRunner::enterPackagedSong(kSong, reason)) return false;
        for (int i = 0; i < kMaxFrames && !GameScene::lastResult(); ++i) {
            Director::getInstance()->mainLoop(steps.next());
            AutoPlayer::attachToRunningScene();
        }
        return GameScene::lastResult() && GameScene::lastReplay();
    }

private:
    std::filesystem::path folder_;
};

void BM_VerifyReplay(benchmark::State& state) {
    Bench bench;
    if (!bench.record(state.range(0))) {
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
BENCHMARK(BM_VerifyReplay)->Unit(benchmark::kMillisecond)->DenseRange(0, 2);

void BM_EncodeReplay(benchmark::State& state) {
    Bench bench;
    if (!bench.record(state.range(0))) {
        state.SkipWithError("the song was not played to its result");
        return;
    }
    const Replay replay = *GameScene::lastReplay();
    size_t bytes = 0;
    for (auto _ : state) bytes = replay.encode().size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeReplay)->Unit(benchmark::kMicrosecond)->DenseRange(0, 2);

#if defined(VONARO_BENCH_SERVER_CHECKS)
void BM_ServerVerify(benchmark::State& state) {
    Replay replay;
    ResultRecord record;
    {
        Bench bench;
        if (!bench.record(state.range(0))) {
            state.SkipWithError("the song was not played to its result");
            return;
        }
        replay = *GameScene::lastReplay();
        record = GameScene::lastResult()->record;
    }
    std::string error;
    const auto catalogue = vonaro::server::SongCatalogue::load(VONARO_SERVER_CONTENT_DIR, error);
    const vonaro::server::Song* song = nullptr;
    if (catalogue)
        for (const auto& candidate : catalogue->songs())
            if (candidate.dataFile == kSong) song = &candidate;
    if (!song) {
        state.SkipWithError(("the server's catalogue has no " + std::string(kSong) + ": " + error).c_str());
        return;
    }
    const std::filesystem::path work = std::filesystem::temp_directory_path() / "vonaro-replay-bench-server";
    vonaro::server::ReplaySimulator::Settings settings;
    settings.allowAutoplay = true;  // the bench's game is the built-in player's
    settings.pool.executable = VONARO_BENCH_REPLAY_CHECKER;
    settings.pool.args = {"--songs", VONARO_SERVER_CONTENT_DIR, "--game-resources", VONARO_BENCH_RESOURCES,
                          "--work-dir", work.string()};
    vonaro::server::ReplaySimulator checker(*catalogue, settings);
    vonaro::server::Grade grade;
    grade.songId = song->id;
    grade.score = record.score;
    grade.combo = record.maxCombo;
    grade.misses = record.misses;
    grade.medalGrade = record.gradeMedal;
    grade.medalCombo = record.comboMedal;
    grade.medalHit = record.hitMedal;
    const std::string text = ReplayText::encode(replay.encode());
    for (auto _ : state) {
        const vonaro::server::ReplayVerdict verdict = checker.verify(text, *song, grade, std::nullopt);
        if (!verdict.accepted()) {
            state.SkipWithError(("the server refused the grade: " + verdict.reason).c_str());
            return;
        }
    }
    state.counters["text_bytes"] = static_cast<double>(text.size());
    state.counters["frames"] = static_cast<double>(replay.frames.size());
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
}
BENCHMARK(BM_ServerVerify)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->DenseRange(0, 2);
#endif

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
