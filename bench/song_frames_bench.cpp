// A whole packaged song played by the built-in player on the real play screen with the
// software renderer attached, from a cold start (no picture, particle definition or sound
// loaded): the work of every frame (Director::mainLoop: update and draw, plus attaching the
// player, as the headless host does it), timed one by one. Reports the slowest frame, the
// 99th percentile and where the slowest frame went: its update, its draw and how many
// pictures entered the texture cache in it; also the time to build the play screen (before
// the first frame), the last frame (the one that shows the result: the replay saved, the
// grade request built and sent) and the run's speed against real time.
// Goals: no frame above 4 ms, the 99th percentile under 1 ms.
//   build/bench/song_frames_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The source uses only what the engine and game have long offered, so it also builds against
// an older tree for a comparison in the same run (see docs/frame-budget.md).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "ground/ScreenMetrics.h"
#if __has_include("engine/director/Director.h")
#include "engine/director/Director.h"
#else
#include "engine/core/Director.h"
#endif
#if __has_include("engine/graphics/TextureCache.h")
#include "engine/graphics/TextureCache.h"
#else
#include "engine/render/TextureCache.h"
#endif
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Settings.h"
#include "engine/render/Renderer.h"
#include "engine/render/SoftwareTarget.h"
#include "play/AutoPlayer.h"
#include "play/GameScene.h"
#include "play/PlayRunner.h"
#if __has_include("engine/nodes/ParticleDefinitionCache.h")
#include "engine/nodes/ParticleDefinitionCache.h"
#define SONG_BENCH_HAS_PARTICLE_CACHE 1
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.f / 60;
constexpr double kFrameSeconds = 1.0 / 60;
constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kMaxFrames = 600 * 60;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The software renderer, keeping the time its last frame took.
class TimedRenderer : public engine::Renderer {
public:
    TimedRenderer() : Renderer(std::make_unique<engine::SoftwareTarget>(kWidth, kHeight)) {}
    void renderFrame(engine::Scene& scene) override {
        const auto start = Clock::now();
        Renderer::renderFrame(scene);
        lastMs_ = millisecondsSince(start);
    }
    [[nodiscard]] double takeLastMs() {
        const double ms = lastMs_;
        lastMs_ = 0;
        return ms;
    }

private:
    double lastMs_ = 0;
};

struct FrameWork {
    double totalMs = 0;
    double drawMs = 0;
    size_t newPictures = 0;
    double songSeconds = 0;  // frames since the play screen was entered, in seconds
};

struct SongRun {
    std::vector<FrameWork> frames;
    double buildMs = 0;
    double wallSeconds = 0;
    bool won = false;
};

// Everything a fresh process would start without.
void startCold(const std::filesystem::path& scratch) {
    engine::Director::resetInstance();
    engine::TextureCache::instance().removeAllTextures();
#ifdef SONG_BENCH_HAS_PARTICLE_CACHE
    engine::ParticleDefinitionCache::instance().clear();
#endif
    engine::Settings& settings = engine::Settings::instance();
    settings.reset();
    settings.setResourcesDir(VONARO_BENCH_RESOURCES);
    settings.setCacheDir(scratch.string() + "/cache/");
    settings.setDataDir(scratch.string() + "/data/");
    engine::FileUtils::instance().clearSearchPaths();
    engine::AudioEngine::instance().useNullBackend();
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(kWidth, kHeight);
    director->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::ShowAll);
    updateScreenMetrics();
    GameScene::clearLastResult();
}

SongRun playSong(const std::string& dataFile, const std::filesystem::path& scratch) {
    startCold(scratch);
    SongRun run;
    TimedRenderer renderer;
    engine::Director* director = engine::Director::getInstance();
    director->setRenderer(&renderer);

    const auto wallStart = Clock::now();
    std::string reason;
    const bool entered = PlayRunner::enterPackagedSong(dataFile, reason);
    run.buildMs = millisecondsSince(wallStart);
    for (int frame = 0; entered && frame < kMaxFrames && !GameScene::lastResult(); ++frame) {
        const size_t picturesBefore = engine::TextureCache::instance().size();
        const auto start = Clock::now();
        director->mainLoop(kFrame);
        AutoPlayer::attachToRunningScene();
        FrameWork work;
        work.totalMs = millisecondsSince(start);
        work.drawMs = renderer.takeLastMs();
        const size_t picturesAfter = engine::TextureCache::instance().size();
        work.newPictures = picturesAfter > picturesBefore ? picturesAfter - picturesBefore : 0;
        work.songSeconds = static_cast<double>(frame + 1) * kFrameSeconds;
        run.frames.push_back(work);
    }
    run.wallSeconds = millisecondsSince(wallStart) / 1000;
    run.won = GameScene::lastResult() && GameScene::lastResult()->win;
    director->setRenderer(nullptr);
    engine::Director::resetInstance();
    return run;
}

void BM_SongFrames(benchmark::State& state, const char* dataFile) {
    engine::setLogSink([](const std::string&) {});
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "vonaro-song-frames-bench";
    SongRun run;
    for (auto _ : state) run = playSong(dataFile, scratch);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    engine::setLogSink({});
    if (run.frames.empty() || !run.won) {
        state.SkipWithError("the song did not end in a won game");
        return;
    }
    std::vector<double> totals;
    for (const FrameWork& f : run.frames) totals.push_back(f.totalMs);
    std::sort(totals.begin(), totals.end());
    const auto slowest = std::max_element(run.frames.begin(), run.frames.end(),
                                          [](const FrameWork& a, const FrameWork& b) { return a.totalMs < b.totalMs; });
    const size_t p99 = std::min(totals.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(totals.size())));
    state.counters["slowest_ms"] = slowest->totalMs;
    state.counters["p99_ms"] = totals[p99];
    state.counters["slowest_update_ms"] = slowest->totalMs - slowest->drawMs;
    state.counters["slowest_draw_ms"] = slowest->drawMs;
    state.counters["slowest_new_pictures"] = static_cast<double>(slowest->newPictures);
    state.counters["slowest_at_s"] = slowest->songSeconds;
    state.counters["last_ms"] = run.frames.back().totalMs;
    state.counters["last_draw_ms"] = run.frames.back().drawMs;
    state.counters["over_4ms"] = static_cast<double>(std::count_if(totals.begin(), totals.end(), [](double t) { return t > 4; }));
    state.counters["build_ms"] = run.buildMs;
    state.counters["frames"] = static_cast<double>(run.frames.size());
    state.counters["x_real_time"] = static_cast<double>(run.frames.size()) * kFrameSeconds / run.wallSeconds;
}

BENCHMARK_CAPTURE(BM_SongFrames, moon_harbour, "moon_harbour.dat")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SongFrames, night_train, "night_train.dat")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
