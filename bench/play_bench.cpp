// One play-loop frame (Director::mainLoop, no renderer) of the real play screen with three
// live notes — a key note closing its circle, a tap note and a slider filling its line —
// while the health bar animates and the combo display fades. Every 90 frames (1.5 s, the
// combo's whole fade) the notes are replaced and the health swings by 90 the other way, so
// every measured frame has all of them at work; the rebuilding is not timed.
// Goal: at most 20 µs per frame. Argument 1 runs the same frame in the window's sub-steps
// (GameHost::kSubStepSeconds, those in which nothing falls due merged into one update): what
// touches at their own time cost; the `updates` counter is the scheduler updates a frame runs.
//   build/bench/play_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameHost.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Settings.h"
#include "ground/ScreenMetrics.h"
#include "notes/KeyBubble.h"
#include "notes/SingleBubble.h"
#include "notes/SliderBubble.h"
#include "play/BloodBar.h"
#include "play/GameScene.h"

namespace {

using engine::Director;
using engine::RefPtr;

constexpr float kFrame = 1.f / 60;
constexpr int kCycleFrames = 90;
constexpr float kHealthSwing = 90.f;
constexpr int kCombo = 12;

// Health 100 of 100; one section far beyond the frames measured, so the loop runs but its
// timeline creates nothing and only the notes put here live.
constexpr const char* kQuietSong =
    "100|100|5|10|10#0.9|0.7|0.5#0.9|0.7|0.5#0.9|0.7|0.5#2|100|10|5|100000|1#90000|90008|8|8|1|0";

class PlayFrame {
public:
    explicit PlayFrame(bool subSteps) {
        engine::setLogSink([](const std::string&) {});
        cacheDir_ = std::filesystem::temp_directory_path() / "vonaro-play-bench";
        std::filesystem::create_directories(cacheDir_);
        std::ofstream(cacheDir_ / "bench.dat") << kQuietSong;

        engine::Settings& settings = engine::Settings::instance();
        settings.setResourcesDir(VONARO_BENCH_RESOURCES);
        settings.setCacheDir(cacheDir_.string() + "/");
        engine::AudioEngine::instance().useNullBackend();
        Director* director = Director::getInstance();
        director->setSubStepSeconds(subSteps ? GameHost::kSubStepSeconds : 0);
        director->setFrameSize(800, 480);
        director->setDesignResolutionSize(800, 480, engine::ResolutionPolicy::ShowAll);
        updateScreenMetrics();

        scene_ = GameScene::scene({{"1", "bench", "bench.mp3", "bench.dat", "", "-1", "-1", "-1", "3", "3", "3", "1"}});
        if (!scene_) return;
        director->runWithScene(scene_);
        director->mainLoop(kFrame);
        screen_ = dynamic_cast<GameScene*>(scene_->getChildren().front().get());
        for (int i = 0; i < 6 * 60; ++i) director->mainLoop(kFrame);  // the count-down; the loop runs
        for (int i = 0; i < kCombo; ++i) screen_->hitCallback(i, 1.f);
    }
    ~PlayFrame() {
        Director::resetInstance();
        std::error_code ignored;
        std::filesystem::remove_all(cacheDir_, ignored);
        engine::setLogSink({});
    }

    [[nodiscard]] bool ready() const { return screen_ && screen_->isPlaying(); }

    // New notes, a health swing and a fresh combo display.
    void startCycle() {
        for (auto& note : notes_) note->removeFromParent(true);
        notes_.clear();
        addNote(KeyBubble::create(++id_, 0, 0), {150, 300}, 0);
        addNote(SingleBubble::create(BubbleRole::ROLE_TAP, ++id_, 1, 0, 2), {400, 300}, 2);
        addNote(SliderBubble::create(++id_, 2, 0, 1, 30.f, true, 2), {450, 150}, 3);
        ++id_;
        screen_->getBloodBar()->setBloodDelta(losing_ ? -kHealthSwing : kHealthSwing);
        losing_ = !losing_;
        screen_->showCombo(false);
    }

private:
    void addNote(const RefPtr<BubbleBase>& note, engine::Vec2 at, int z) {
        if (!note) return;
        note->setPosition(at);
        screen_->addChild(note, z);
        notes_.push_back(note);
    }

    std::filesystem::path cacheDir_;
    RefPtr<engine::Scene> scene_;
    GameScene* screen_ = nullptr;
    std::vector<RefPtr<BubbleBase>> notes_;
    int id_ = 1000;
    bool losing_ = true;
};

void BM_PlayLoopFrame(benchmark::State& state) {
    PlayFrame play(state.range(0) != 0);
    if (!play.ready()) {
        state.SkipWithError("the play screen did not start");
        return;
    }
    Director* director = Director::getInstance();
    const unsigned long updatesBefore = director->getTotalUpdates();
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % kCycleFrames == 0) {
            state.PauseTiming();
            play.startCycle();
            state.ResumeTiming();
        }
        director->mainLoop(kFrame);
    }
    state.counters["updates"] = benchmark::Counter(static_cast<double>(director->getTotalUpdates() - updatesBefore),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlayLoopFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
