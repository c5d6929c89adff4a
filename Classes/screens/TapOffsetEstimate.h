#pragma once
// The audio offset a player's taps on a steady beat show: each tap's error against the beat
// nearest to it, outliers dropped, the mean of the rest as the offset and their standard
// deviation as the spread. A value type: taps go in with their times, the estimate comes out;
// no clock, no screen. Positive offsets mean the player hears the beat late (the taps come
// after the beats), which is the sign of the "audio_offset_ms" user default.
//
// A beat every `period` seconds can only tell offsets within half a period: an error of
// +0.3 s on a 0.5 s beat is the same tap as −0.2 s. The errors are taken around their
// circular mean, so a true offset near ±period/2 does not split into two groups; offsets past
// half a period come out as their alias (the settings screen's stepper reaches them).
//
// Only the most recent kMaxTaps taps count, so tapping on refines the estimate. Not thread-safe.

#include <cstddef>
#include <deque>
#include <optional>

class TapOffsetEstimate {
public:
    // Fewer taps than this give no estimate.
    static constexpr size_t kMinTaps = 16;
    // The estimate uses only the most recent taps, this many at most.
    static constexpr size_t kMaxTaps = 32;
    // A tap lies off the others when its distance from their median passes this many robust
    // standard deviations (1.4826 x the median absolute deviation) ...
    static constexpr double kOutlierDeviations = 3.0;
    // ... and this floor in seconds, so an unusually steady player's taps are not dropped.
    static constexpr double kOutlierFloorSeconds = 0.025;

    struct Result {
        double offsetMs = 0;  // mean error of the taps kept
        double spreadMs = 0;  // their standard deviation
        size_t used = 0;      // taps kept
        size_t dropped = 0;   // taps dropped as outliers
    };

    // Beats at 0, period, 2 period, ... seconds; `period` must be positive.
    explicit TapOffsetEstimate(double periodSeconds);

    // A tap at `seconds` on the beat's clock (0 is the first beat). Earlier taps past the
    // newest kMaxTaps are forgotten.
    void addTap(double seconds);
    void clear();
    [[nodiscard]] size_t taps() const { return errors_.size(); }

    // The estimate from the taps kept, or nothing before kMinTaps taps.
    [[nodiscard]] std::optional<Result> estimate() const;

private:
    double period_;
    std::deque<double> errors_;  // seconds from the nearest beat, in [-period/2, period/2)
};
