#include "engine/platform/StallWatch.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using engine::StallWatch;

namespace {

// One progress report: bytes received so far, at this many milliseconds after the start.
struct Report {
    long long received;
    int atMs;
};

struct StallCase {
    const char* name;
    double timeoutSeconds;
    std::vector<Report> reports;
    bool stalledAtLast;
};

const StallCase kCases[] = {
    {"no byte yet is left to the low-speed check", 1.0, {{0, 0}, {0, 5000}, {0, 60000}}, false},
    {"silence shorter than the time-out", 1.0, {{0, 0}, {100, 200}, {100, 1199}}, false},
    {"silence of the time-out after the last byte", 1.0, {{0, 0}, {100, 200}, {100, 1200}}, true},
    {"measured from the last byte, not the first", 1.0, {{100, 0}, {200, 900}, {200, 1800}}, false},
    {"new bytes end a stall that has begun", 1.0, {{100, 0}, {100, 999}, {300, 1500}, {300, 2499}}, false},
    {"a later silence counts again", 1.0, {{100, 0}, {300, 1500}, {300, 2500}}, true},
    {"a fractional time-out is kept", 0.25, {{10, 0}, {10, 249}}, false},
    {"a fractional time-out ends on time", 0.25, {{10, 0}, {10, 250}}, true},
};

class StallWatchTest : public ::testing::TestWithParam<StallCase> {};

TEST_P(StallWatchTest, TellsAStallOnlyAfterTheTimeOutWithoutANewByte) {
    const StallCase& c = GetParam();
    StallWatch watch(c.timeoutSeconds);
    const StallWatch::Clock::time_point start{};
    bool stalled = false;
    for (const Report& report : c.reports) {
        stalled = watch.stalled(report.received, start + std::chrono::milliseconds(report.atMs));
    }
    EXPECT_EQ(stalled, c.stalledAtLast);
}

INSTANTIATE_TEST_SUITE_P(Reports, StallWatchTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StallCase>& param) {
                             std::string name;
                             for (const char* c = param.param.name; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

}  // namespace
