// One Director::mainLoop frame of a scene with 1,000 nodes, each running a repeating
// Sequence (move out, call back, move back) and a 0.1 s repeating timer; no renderer, so
// the figure is the scheduler's and the action manager's. Also the same frame with every
// target paused (the game's pause screen). Goal: at most 50 µs per frame, no allocation.
//   build/bench/engine_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/Scene.h"

// Counts every allocation of the program, to show the frame makes none.
namespace {
std::atomic<size_t> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// GCC takes the free() in a replaced operator delete for a mismatch; here it pairs with malloc().
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace engine;

constexpr int kNodes = 1000;
constexpr float kFrame = 1.f / 60;

// A fresh director running a scene of kNodes busy nodes; `ticks` counts timer firings.
void buildScene(long& ticks) {
    Director::resetInstance();
    Director* director = Director::getInstance();
    director->setFrameSize(800, 480);
    director->setDesignResolutionSize(800, 480, ResolutionPolicy::ShowAll);
    auto scene = Scene::create();
    for (int i = 0; i < kNodes; ++i) {
        auto node = Node::create();
        node->setPosition(float(i % 800), float(i % 480));
        scene->addChild(node);
        node->runAction(RepeatForever::create(Sequence::create(
            {MoveBy::create(0.5f, {10, 0}), CallFunc::create([&ticks] { ++ticks; }), MoveBy::create(0.5f, {-10, 0})})));
        node->schedule("tick", [&ticks](float) { ++ticks; }, 0.1f);
    }
    director->runWithScene(scene);
    for (int i = 0; i < 60; ++i) director->mainLoop(kFrame);  // settle: first frames allocate
}

void runFrames(benchmark::State& state, long& ticks) {
    Director* director = Director::getInstance();
    const size_t allocationsBefore = allocations.load();
    for (auto _ : state) director->mainLoop(kFrame);
    state.counters["allocs/frame"] =
        benchmark::Counter(double(allocations.load() - allocationsBefore), benchmark::Counter::kAvgIterations);
    benchmark::DoNotOptimize(ticks);
    Director::resetInstance();
}

void BM_MainLoopFrame(benchmark::State& state) {
    long ticks = 0;
    buildScene(ticks);
    runFrames(state, ticks);
}
BENCHMARK(BM_MainLoopFrame)->Unit(benchmark::kMicrosecond);

void BM_MainLoopFrameAllPaused(benchmark::State& state) {
    long ticks = 0;
    buildScene(ticks);
    Director* director = Director::getInstance();
    director->getScheduler()->pauseAllTargets();
    director->getActionManager()->pauseAllRunningActions();
    runFrames(state, ticks);
}
BENCHMARK(BM_MainLoopFrameAllPaused)->Unit(benchmark::kMicrosecond);

}  // namespace
