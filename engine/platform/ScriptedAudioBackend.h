#pragma once
// A backend for tests whose music runs on a scripted device clock: it records every call as
// the null backend does and, while music plays, reports readings of a device that plays at
// 1 + `drift` times the system clock's rate, fills a mixer buffer of `bufferSeconds` at each
// callback, has `latencySeconds` of output latency, measures each callback's time with up to
// `jitterSeconds` of error, and stops outputting during the scripted device stalls. The
// system clock is the test's (`now`, the one AudioEngine reads too); `heardAt` gives the
// true listener position to check the engine's clock against. Render thread only.

#include <functional>
#include <optional>
#include <vector>

#include "engine/platform/NullAudioBackend.h"

namespace engine {

struct AudioDeviceScript {
    double latencySeconds = 0.05;
    double bufferSeconds = 1024.0 / 44100;
    double drift = 0;           // the device's rate less 1: 0.005 runs 0.5 % fast
    double jitterSeconds = 0;   // the most a callback's measured time is off, either way
    struct Stall {
        double atSystemSeconds;
        double seconds;
    };
    std::vector<Stall> stalls;  // the device outputs nothing for a while (an underrun)
    unsigned seed = 1;          // of the jitter's sequence
};

class ScriptedAudioBackend : public NullAudioBackend {
public:
    ScriptedAudioBackend(AudioDeviceScript script, std::function<double()> now);

    [[nodiscard]] const char* name() const override { return "scripted"; }

    void playMusic(const std::string& path, bool loop) override;
    void stopMusic(bool releaseData) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void rewindMusic() override;
    [[nodiscard]] double musicPosition() override;
    [[nodiscard]] std::optional<MusicReading> musicReading(double systemSeconds) override;

    // The music the listener really hears at `systemSeconds` (never below 0), none when
    // nothing plays.
    [[nodiscard]] std::optional<double> heardAt(double systemSeconds) const;

private:
    // Seconds the device has played by `systemSeconds` (pauses and stalls left out).
    [[nodiscard]] double devicePlayed(double systemSeconds) const;
    [[nodiscard]] double jitter();

    AudioDeviceScript script_;
    std::function<double()> now_;
    std::optional<double> startedAt_;
    std::optional<double> pausedAt_;
    double pausedTotal_ = 0;
    unsigned jitterState_;
};

}  // namespace engine
