// The music clock's fit: readings in steps with jitter give a smooth clock on the device's
// own rate; it never goes back, holds while paused, starts a new fit after a device stall and
// counts on through a loop of the music.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/MusicClock.h"

namespace {

using engine::MusicClock;

// Readings every `period` s of system time from `from` to `to`, of a device at `rate` whose
// listener is at `heardAtZero` at system time 0, each off by a repeating ±`jitter` pattern.
void feed(MusicClock& clock, double from, double to, double period, double rate, double heardAtZero, double jitter) {
    int n = 0;
    for (double t = from; t <= to; t += period, ++n) {
        const double off = jitter * ((n % 3) - 1);  // -j, 0, +j, ...
        clock.addReading(t, heardAtZero + rate * t + off);
    }
}

TEST(MusicClockTest, TheFitFollowsTheDevicesRateThroughJitter) {
    struct Case {
        const char* name;
        double rate;
        double jitter;
        double bound;
    };
    const Case cases[] = {
        {"exact device", 1.0, 0.0, 1e-9},
        {"0.5 % fast with 1 ms jitter", 1.005, 0.001, 0.0005},
        {"0.5 % slow with 1 ms jitter", 0.995, 0.001, 0.0005},
        {"2 ms jitter", 1.0, 0.002, 0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MusicClock clock;
        feed(clock, 0, 3, 1.0 / 60, c.rate, -0.05, c.jitter);
        // Between readings and a little past the last one the fit stays on the device's line.
        for (double t : {2.5, 2.9871, 3.01}) EXPECT_NEAR(*clock.at(t), -0.05 + c.rate * t, c.bound) << t;
    }
}

TEST(MusicClockTest, ItNeverGoesBackAndHoldsWhilePaused) {
    MusicClock clock;
    EXPECT_FALSE(clock.at(0)) << "nothing before the first reading";
    feed(clock, 0, 1, 0.02, 1.0, 0, 0);
    const double before = *clock.at(1.0);
    // A reading behind the line, within the resync distance: the fit moves back a little,
    // the clock does not.
    clock.addReading(1.01, before - 0.03);
    EXPECT_GE(*clock.at(1.011), before);
    clock.hold(1.02);
    const double held = *clock.at(1.02);
    clock.addReading(5, 4);  // ignored while held
    EXPECT_EQ(*clock.at(9), held);
    clock.resume();
    clock.addReading(10, held + 0.001);
    EXPECT_NEAR(*clock.at(10.5), held + 0.501, 1e-9) << "after the resume the clock goes on from the held value";
}

TEST(MusicClockTest, AStalledDeviceStartsANewFitAndALoopCountsOn) {
    MusicClock stalled;
    feed(stalled, 0, 2, 0.02, 1.0, 0, 0);
    // The device stops at 2 s for half a second: the readings stay, the clock does not run on.
    for (double t = 2.02; t < 2.5; t += 0.02) stalled.addReading(t, 2.0);
    EXPECT_NEAR(*stalled.at(2.5), 2.03, 0.03) << "a stalled device holds the clock";
    feed(stalled, 2.5, 3.5, 0.02, 1.0, -0.5, 0);
    EXPECT_NEAR(*stalled.at(3.5), 3.0, 0.001) << "after the stall the clock is back on the device";

    MusicClock looped;
    feed(looped, 0, 2, 0.02, 1.0, 0, 0);
    feed(looped, 2.02, 3, 0.02, 1.0, -2.0, 0);  // the file starts again at 2 s
    EXPECT_NEAR(*looped.at(3), 3.0, 0.001) << "the music heard, not the position in the file";
}

}  // namespace
