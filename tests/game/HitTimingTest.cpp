// The hits' timing: mean early or late, spread and the offset it offers, in whole ms.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "play/HitTiming.h"

namespace {

// Feeds lists of hit errors in seconds, negative for early, into a fresh HitTiming per row and
// compares its whole-millisecond answers with the table. The suggested offset is the offset passed
// in plus the mean, so 20 with a mean of -25 gives -5. That sum is answered even when no offer is
// made: one late hit of 30 ms turns 20 into 50.
TEST(HitTimingTest, MeanSpreadAndTheOfferedOffset) {
    struct Case {
        const char* name;
        std::vector<double> errors;
        int mean, spread;
        size_t early, late;
        bool offers;
        int offsetFrom20;
    };
    // The spread divides by the number of hits, not by one less: eight errors of 100 ms and one of
    // zero give sqrt(80000 / 9), about 94. An error of exactly zero is neither early nor late.
    const Case cases[] = {
        {"no hits", {}, 0, 0, 0, 0, false, 20},
        {"one late hit", {0.030}, 30, 0, 0, 1, false, 50},
        {"on time", std::vector<double>(8, 0.0), 0, 0, 0, 0, true, 20},
        {"late by 40 ms, spread 10", {0.03, 0.05, 0.03, 0.05, 0.03, 0.05, 0.03, 0.05}, 40, 10, 0, 8, true, 60},
        {"early by 25 ms", {-0.02, -0.03, -0.02, -0.03, -0.02, -0.03, -0.02, -0.03}, -25, 5, 8, 0, true, -5},
        {"both ways", {-0.1, 0.1, -0.1, 0.1, -0.1, 0.1, -0.1, 0.1, 0.0}, 0, 94, 4, 4, true, 20},
        {"rounded to the nearest ms", {0.0104, 0.0104, 0.0104, 0.0104, 0.0104, 0.0104, 0.0104, 0.0106}, 10, 0, 0, 8, true, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HitTiming timing;
        for (double e : c.errors) timing.add(e);
        EXPECT_EQ(timing.count(), c.errors.size());
        EXPECT_EQ(timing.meanMs(), c.mean);
        EXPECT_EQ(timing.spreadMs(), c.spread);
        EXPECT_EQ(timing.earlyCount(), c.early);
        EXPECT_EQ(timing.lateCount(), c.late);
        EXPECT_EQ(timing.offersOffset(), c.offers);
        EXPECT_EQ(timing.suggestedOffsetMs(20), c.offsetFrom20);
    }
}

// Values that are not finite leave the count at zero. Once kMaxHits are stored, the five further
// hits are dropped without an error, and clear() empties the count again.
TEST(HitTimingTest, NotANumberAndHitsPastTheBoundAreLeftOut) {
    HitTiming timing;
    timing.add(std::nan(""));
    timing.add(INFINITY);
    EXPECT_EQ(timing.count(), 0u);
    for (size_t i = 0; i < HitTiming::kMaxHits + 5; ++i) timing.add(0.01);
    EXPECT_EQ(timing.count(), HitTiming::kMaxHits);
    timing.clear();
    EXPECT_EQ(timing.count(), 0u);
}

}  // namespace
