// The calibration's estimate: known offsets with jitter are recovered within 3 ms both ways
// and near half a beat, stray taps are dropped, the spread follows the jitter, the newest
// taps win, and too few taps give nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "screens/TapOffsetEstimate.h"

namespace {

constexpr double kPeriod = 0.5;

// Taps on beats 1..count at `offsetMs` from the beat, with normal jitter of `jitterMs`.
std::vector<double> taps(double offsetMs, double jitterMs, size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> jitter(0, jitterMs / 1000);
    std::vector<double> times;
    for (size_t beat = 1; beat <= count; ++beat) times.push_back(beat * kPeriod + offsetMs / 1000 + jitter(random));
    return times;
}

TapOffsetEstimate estimateOf(const std::vector<double>& times) {
    TapOffsetEstimate estimate(kPeriod);
    for (double time : times) estimate.addTap(time);
    return estimate;
}


// The estimate's error against the true offset, allowing for the alias a whole beat away
// that offsets near half a beat may come out as.
double errorOf(double foundMs, double trueMs) {
    double error = foundMs - trueMs;
    if (error > kPeriod * 500) error -= kPeriod * 1000;
    if (error < -kPeriod * 500) error += kPeriod * 1000;
    return error;
}
}  // namespace

TEST(TapOffsetEstimateTest, RecoversKnownOffsetsWithinThreeMilliseconds) {
    // Jitter at which the mean of the taps is good to 3 ms: its standard error (jitter / the
    // square root of the taps) stays near 1.5 ms or below.
    struct Case {
        double offsetMs, jitterMs;
        size_t taps;
    };
    const Case cases[] = {
        {0, 6, 16},    {40, 8, 32},  {-40, 8, 32},  {120, 6, 24},  {-120, 6, 24}, {200, 5, 16},
        {-200, 5, 16}, {240, 8, 32}, {-245, 8, 32}, {7, 2, 16},    {-3, 1, 16},
    };
    for (const Case& c : cases) {
        for (unsigned seed : {1u, 2u, 3u}) {
            const auto result = estimateOf(taps(c.offsetMs, c.jitterMs, c.taps, seed)).estimate();
            ASSERT_TRUE(result) << c.offsetMs;
            EXPECT_NEAR(errorOf(result->offsetMs, c.offsetMs), 0, 3.0)
                << "offset " << c.offsetMs << " jitter " << c.jitterMs << " seed " << seed;
            EXPECT_NEAR(result->spreadMs, c.jitterMs, c.jitterMs * 0.5) << "offset " << c.offsetMs << " seed " << seed;
        }
    }
}

TEST(TapOffsetEstimateTest, AnUnsteadyPlayersSpreadSaysHowFarTheEstimateCanBeTrusted) {
    // A human's taps scatter 20-30 ms: the offset is then good to a few standard errors
    // (spread / the square root of the taps kept), which the shown spread lets the player see.
    for (double jitterMs : {20.0, 30.0}) {
        for (unsigned seed : {1u, 2u, 3u, 4u}) {
            const auto result = estimateOf(taps(-60, jitterMs, TapOffsetEstimate::kMaxTaps, seed)).estimate();
            ASSERT_TRUE(result);
            const double standardError = result->spreadMs / std::sqrt(static_cast<double>(result->used));
            EXPECT_LT(std::abs(errorOf(result->offsetMs, -60)), 3 * standardError) << jitterMs << " seed " << seed;
            EXPECT_NEAR(result->spreadMs, jitterMs, jitterMs * 0.4) << jitterMs << " seed " << seed;
        }
    }
}

TEST(TapOffsetEstimateTest, DropsStrayTapsAndKeepsTheRest) {
    struct Case {
        double offsetMs;
        std::vector<double> strayMs;  // errors of extra taps against their beat
    };
    const Case cases[] = {
        {60, {-180, 230}},          // a double tap and a tap half a beat out
        {-80, {100}},               // one tap far late
        {20, {140, 150, -160, 95}}, // several, either side
    };
    for (const Case& c : cases) {
        std::vector<double> times = taps(c.offsetMs, 6, 20, 7);
        for (size_t i = 0; i < c.strayMs.size(); ++i) times.push_back((30 + i) * kPeriod + c.strayMs[i] / 1000);
        const auto result = estimateOf(times).estimate();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->dropped, c.strayMs.size()) << c.offsetMs;
        EXPECT_EQ(result->used, 20u) << c.offsetMs;
        EXPECT_NEAR(result->offsetMs, c.offsetMs, 3.0);
        EXPECT_LT(result->spreadMs, 10.0) << "the stray taps do not widen the spread";
    }
}

TEST(TapOffsetEstimateTest, TooFewTapsGiveNoEstimateAndTheNewestTapsCount) {
    TapOffsetEstimate estimate(kPeriod);
    for (double time : taps(50, 5, TapOffsetEstimate::kMinTaps - 1, 4)) estimate.addTap(time);
    EXPECT_FALSE(estimate.estimate());
    estimate.addTap(40 * kPeriod + 0.05);
    ASSERT_TRUE(estimate.estimate());

    // A player who corrects themselves: the old taps leave the window and the estimate follows.
    for (double time : taps(-30, 5, TapOffsetEstimate::kMaxTaps, 5)) estimate.addTap(time + 100);
    EXPECT_EQ(estimate.taps(), TapOffsetEstimate::kMaxTaps);
    EXPECT_NEAR(estimate.estimate()->offsetMs, -30, 3.0);

    estimate.clear();
    EXPECT_EQ(estimate.taps(), 0u);
    EXPECT_FALSE(estimate.estimate());
}
