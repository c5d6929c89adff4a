// The music clock's error over a whole song: a scripted device (50 ms latency, 0.3 % fast,
// callbacks measured with up to 1 ms of error) read once a 60 Hz frame for 180 s; each
// reading's fitted clock against the music the listener really hears. Reported as counters
// (microseconds): mean, p99 and worst of the absolute error. Goal: worst under 1 ms, so with
// the half sub-step of the lock the song stays within 2 ms of the music.
//   build/bench/music_clock_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/platform/AudioEngine.h"
#include "engine/platform/ScriptedAudioBackend.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kSongSeconds = 180;

void BM_MusicClockOverASong(benchmark::State& state) {
    std::vector<double> errors;
    for (auto _ : state) {
        double now = 100;
        auto& audio = engine::AudioEngine::instance();
        audio.setSystemClock([&now] { return now; });
        engine::AudioDeviceScript script;
        script.latencySeconds = 0.05;
        script.drift = 0.003;
        script.jitterSeconds = 0.001;
        auto device = std::make_unique<engine::ScriptedAudioBackend>(script, [&now] { return now; });
        engine::ScriptedAudioBackend& scripted = *device;
        audio.useBackend(std::move(device));
        audio.playBackgroundMusic("song.mp3");
        errors.clear();
        for (double t = 0; t < kSongSeconds; t += kFrame) {
            now += kFrame;
            const auto clock = audio.getMusicClock();
            const auto heard = scripted.heardAt(now);
            if (clock && heard && *heard > 0.5) errors.push_back(std::abs(*clock - *heard));
        }
        audio.useBackend(nullptr);
        audio.setSystemClock(nullptr);
    }
    if (errors.empty()) {
        state.SkipWithError("no readings");
        return;
    }
    std::sort(errors.begin(), errors.end());
    double sum = 0;
    for (double e : errors) sum += e;
    state.counters["mean_us"] = sum / static_cast<double>(errors.size()) * 1e6;
    state.counters["p99_us"] = errors[errors.size() * 99 / 100] * 1e6;
    state.counters["worst_us"] = errors.back() * 1e6;
}
BENCHMARK(BM_MusicClockOverASong)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
