/*
 * Computes what a scripted sound device would have played by a given moment, from the injected
 * clock and the script alone. Start, pause and resume just note clock times; devicePlayed() turns
 * these, the stalls and the drift into played seconds. musicReading(), musicPosition() and
 * heardAt() all build on that one figure, so a reading and the listener's position agree.
 */
#include "engine/platform/ScriptedAudioBackend.h"

#include <algorithm>
#include <cmath>

namespace engine {

ScriptedAudioBackend::ScriptedAudioBackend(AudioDeviceScript script, std::function<double()> now)
    : script_(std::move(script)), now_(std::move(now)), jitterState_(script_.seed) {}

void ScriptedAudioBackend::playMusic(const std::string& path, bool loop) {
    NullAudioBackend::playMusic(path, loop);
    startedAt_ = now_();
    pausedAt_.reset();
    pausedTotal_ = 0;
}

void ScriptedAudioBackend::stopMusic(bool releaseData) {
    NullAudioBackend::stopMusic(releaseData);
    startedAt_.reset();
}

void ScriptedAudioBackend::pauseMusic() {
    NullAudioBackend::pauseMusic();
    // A second pause keeps the first one's time, so the whole paused span is counted on resume.
    if (startedAt_ && !pausedAt_) pausedAt_ = now_();
}

void ScriptedAudioBackend::resumeMusic() {
    NullAudioBackend::resumeMusic();
    if (pausedAt_) pausedTotal_ += now_() - *pausedAt_;
    pausedAt_.reset();
}

void ScriptedAudioBackend::rewindMusic() {
    NullAudioBackend::rewindMusic();
    if (startedAt_) playMusic(std::string(), false);
}

double ScriptedAudioBackend::devicePlayed(double systemSeconds) const {
    if (!startedAt_) return 0;
    const double until = pausedAt_ ? std::min(systemSeconds, *pausedAt_) : systemSeconds;
    double running = until - *startedAt_ - pausedTotal_;
    for (const AudioDeviceScript::Stall& stall : script_.stalls) {
        if (stall.atSystemSeconds >= until) continue;
        // A stall still running counts just for its elapsed part: at 2.2 s, a 0.5 s stall from 2.0
        // s takes off 0.2 s.
        running -= std::min(stall.seconds, until - stall.atSystemSeconds);
    }
    return std::max(0.0, running) * (1 + script_.drift);
}

double ScriptedAudioBackend::jitter() {
    // A small linear congruential sequence: the same script gives the same readings.
    jitterState_ = jitterState_ * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, so unit runs from 0 up to but not including 1 and the
    // error stays within jitterSeconds either way.
    const double unit = static_cast<double>(jitterState_ >> 8) / static_cast<double>(1u << 24);
    return (unit * 2 - 1) * script_.jitterSeconds;
}

std::optional<MusicReading> ScriptedAudioBackend::musicReading(double systemSeconds) {
    if (!startedAt_ || musicState() == MusicState::Stopped) return std::nullopt;
    const double played = devicePlayed(systemSeconds);
    const double buffer = script_.bufferSeconds;
    const double callbacks = std::floor(played / buffer);
    // The device played `played`; the last callback came when it had played callbacks × buffer
    // and then handed one more buffer; the backend measures the time since that callback.
    const double sinceCallback = (played - callbacks * buffer) / (1 + script_.drift) + jitter();
    MusicReading reading;
    reading.handedSeconds = (callbacks + 1) * buffer;
    // Without drift and jitter, handed less queued equals played less latency: with a 0.02 s
    // buffer, 0.05 s latency and 0.07 s played, 0.08 - 0.06 = 0.02 s.
    reading.queuedSeconds = buffer + script_.latencySeconds - sinceCallback;
    return reading;
}

double ScriptedAudioBackend::musicPosition() {
    if (!startedAt_) return -1.0;
    return devicePlayed(now_());
}

std::optional<double> ScriptedAudioBackend::heardAt(double systemSeconds) const {
    if (!startedAt_) return std::nullopt;
    return std::max(0.0, devicePlayed(systemSeconds) - script_.latencySeconds);
}

}  // namespace engine
