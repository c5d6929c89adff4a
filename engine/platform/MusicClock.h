#pragma once
// Where the listener is in the music, as a smooth monotonic clock. The audio backend's
// readings (the position handed to the device less what is still queued, at a system time)
// arrive in steps, one per mixer callback, with jitter; the clock fits a line of listener
// position against system time over the last kFitWindowSeconds of readings, so it neither
// jumps at each callback nor drifts from the device's own rate. A reading further than
// kResyncSeconds from the line (a seek, a device that stalled) starts a new fit. The clock
// never goes back: while a new fit is below the value already given, it holds that value.
// Plain value; one owner (AudioEngine), any thread that owner uses.

#include <deque>
#include <optional>

namespace engine {

class MusicClock {
public:
    // Readings older than this before the newest are dropped from the fit.
    static constexpr double kFitWindowSeconds = 1.0;
    // A reading this far from the fitted line starts the fit again.
    static constexpr double kResyncSeconds = 0.05;
    // The fitted rate is kept within 1 ± this (a device's clock is never further off).
    static constexpr double kMaxRateDeviation = 0.02;

    // A reading: at system time `systemSeconds` the listener hears `heardSeconds` of music.
    void addReading(double systemSeconds, double heardSeconds);
    // The listener's position at `systemSeconds`, or none before the first reading.
    [[nodiscard]] std::optional<double> at(double systemSeconds);
    // Holds the clock where it is (music paused): `at` gives the held value, readings are
    // ignored, until resume.
    void hold(double systemSeconds);
    // Goes on from the held value; the next readings start a new fit.
    void resume();
    // Forgets everything (music stopped, started or rewound).
    void reset();
    [[nodiscard]] bool held() const { return holding_; }

private:
    struct Reading {
        double system;
        double heard;
    };
    [[nodiscard]] double fitted(double systemSeconds) const;

    std::deque<Reading> readings_;
    double loopBase_ = 0;  // music heard before the file's position last went back
    bool holding_ = false;
    std::optional<double> lastGiven_;
};

}  // namespace engine
