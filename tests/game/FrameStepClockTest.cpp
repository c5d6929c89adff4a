// The host's frame clock: every step is a whole number of ticks, and the game's clock, the sum
// of the steps, keeps within a tick of the real time (the longest step's cut aside), however
// the real frames jitter.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "replay/FrameStepClock.h"
#include "replay/Replay.h"

namespace {

constexpr double kLongest = 0.25;
constexpr double kTick = 1.0 / Replay::kStepTicksPerSecond;

std::vector<double> jittered(double period, double jitter, int frames) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> offset(-jitter, jitter);
    std::vector<double> lengths;
    for (int i = 0; i < frames; ++i) lengths.push_back(period + offset(random));
    return lengths;
}

TEST(FrameStepClockTest, StepsAreWholeTicksAndTheGameClockKeepsToTheRealOne) {
    struct Case {
        const char* name;
        std::vector<double> realFrames;
    };
    const Case cases[] = {
        {"steady 60 Hz", std::vector<double>(36000, 1.0 / 60)},
        {"60 Hz, 2 ms jitter", jittered(1.0 / 60, 0.002, 36000)},
        {"144 Hz, 1 ms jitter", jittered(1.0 / 144, 0.001, 36000)},
        {"frames shorter than a tick", std::vector<double>(5000, 0.3 * kTick)},
        {"a stall, a backwards clock, fast frames", {0.016, 3.0, 0.016, -0.01, 0.0001, 0.0001, 0.017, kLongest}},
    };
    for (const Case& c : cases) {
        FrameStepClock clock(kLongest);
        double real = 0, game = 0;
        for (size_t i = 0; i < c.realFrames.size(); ++i) {
            const float step = clock.step(c.realFrames[i]);
            const double ticks = static_cast<double>(step) * Replay::kStepTicksPerSecond;
            ASSERT_EQ(ticks, std::trunc(ticks)) << c.name << " frame " << i;
            ASSERT_GE(step, 0.f) << c.name << " frame " << i;
            real += std::min(std::max(c.realFrames[i], 0.0), kLongest);
            game += static_cast<double>(step);
            // Behind by less than a tick, never ahead: no drift however long the game.
            ASSERT_GE(real - game, -1e-9) << c.name << " frame " << i;
            ASSERT_LT(real - game, kTick + 1e-9) << c.name << " frame " << i;
        }
    }
}

TEST(FrameStepClockTest, AStallIsCutToTheLongestStepAndItsRestDropped) {
    FrameStepClock clock(kLongest);
    EXPECT_EQ(clock.step(3.0), static_cast<float>(kLongest));
    EXPECT_EQ(clock.step(16 * kTick), static_cast<float>(16 * kTick)) << "nothing of the stall is carried";
}

}  // namespace
