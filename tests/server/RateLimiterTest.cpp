// Token buckets with a clock the test steps: no sleeps.

#include <gtest/gtest.h>

#include "RateLimiter.h"

namespace vonaro::server {
namespace {

struct Step {
    double at;          // seconds on the fake clock
    const char* caller;
    int wait;           // the expected answer: 0 go on, else the seconds to wait
};

struct LimiterCase {
    const char* what;
    unsigned perMinute;
    size_t maxCallers;
    std::vector<Step> steps;
};

TEST(RateLimiterTest, BucketsRefillAtTheirRateAndAnswerTheWait) {
    const std::vector<LimiterCase> cases = {
        {"a burst of the whole minute, then one a second", 60, 10,
         {{0, "a", 0}, {0, "a", 0}, {0, "b", 0}, {0.5, "a", 0}, {1, "a", 0}}},
        {"an empty bucket says how long until the next token", 2, 10,
         {{0, "a", 0}, {0, "a", 0}, {0, "a", 30}, {10, "a", 20}, {30, "a", 0}, {30, "a", 30}}},
        {"callers do not share buckets", 1, 10, {{0, "a", 0}, {0, "a", 60}, {0, "b", 0}, {0, "b", 60}}},
        {"a refilled bucket holds no more than its size", 2, 10,
         {{0, "a", 0}, {1000, "a", 0}, {1000, "a", 0}, {1000, "a", 30}}},
        {"a limit of 0 never refuses", 0, 1, {{0, "a", 0}, {0, "a", 0}, {0, "b", 0}, {0, "c", 0}}},
        {"a full table refuses new callers until a bucket has refilled", 1, 2,
         {{0, "a", 0}, {0, "b", 0}, {0, "c", 60}, {30, "c", 60}, {60, "c", 0}, {60, "a", 0}}},
        {"a clock that goes back takes no tokens away", 1, 10, {{10, "a", 0}, {5, "a", 60}, {70, "a", 0}}},
    };
    for (const LimiterCase& c : cases) {
        double now = 0;
        RateLimiter limiter(c.perMinute, [&now] { return now; }, c.maxCallers);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            now = c.steps[i].at;
            EXPECT_EQ(limiter.take(c.steps[i].caller).seconds, c.steps[i].wait) << c.what << ", step " << i;
        }
    }
}

TEST(RateLimiterTest, OnlyTheFirstRefusalOfARunIsNew) {
    double now = 0;
    RateLimiter limiter(1, [&now] { return now; });
    EXPECT_FALSE(limiter.take("a").newlyLimited);
    EXPECT_TRUE(limiter.take("a").newlyLimited);
    EXPECT_FALSE(limiter.take("a").newlyLimited) << "one log line a run, not one a refusal";
    now = 60;
    EXPECT_EQ(limiter.take("a").seconds, 0);
    EXPECT_TRUE(limiter.take("a").newlyLimited);
}

}  // namespace
}  // namespace vonaro::server
