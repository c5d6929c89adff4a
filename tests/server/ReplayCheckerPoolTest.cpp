// The replay checker pool starts its checkers as batch work at a lower priority with a short
// time slice, so that request threads get a core first; a stand-in checker (a shell script)
// answers with how the scheduler treats it.

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/utsname.h>

#include <cstdio>
#include <string>

#include "ReplayCheckerPool.h"

namespace {

using vonaro::server::ReplayCheckerPool;

// Waits for the request's first bytes, then answers "refused 400 nice=N policy=P slice=S":
// fields 19 and 41 of its own /proc stat line, and its slice where /proc shows one ("-" else).
constexpr const char* kSchedulingReporter = R"(head -c 4 >/dev/null
set -- $(cut -d' ' -f19,41 /proc/self/stat)
slice=$(awk '$1 == "se.slice" { print $3 }' /proc/self/sched 2>/dev/null)
echo "refused 400 nice=$1 policy=$2 slice=${slice:--}")";

// Linux gives fair-class threads a slice of their own from 6.12 on.
bool kernelHasCustomSlices() {
    utsname system{};
    int major = 0;
    int minor = 0;
    return uname(&system) == 0 && std::sscanf(system.release, "%d.%d", &major, &minor) == 2 &&
           (major > 6 || (major == 6 && minor >= 12));
}

TEST(ReplayCheckerPoolTest, CheckersRunAsBatchWorkAtALowerPriorityWithAShortSlice) {
    ReplayCheckerPool pool({"/bin/sh", {"-c", kSchedulingReporter}, 1, 0});
    const ReplayCheckerPool::Answer answer = pool.check({"replay", "expectation"});
    ASSERT_EQ(answer.kind, ReplayCheckerPool::Answer::Kind::Refused) << answer.reason;
    const std::string expected = "nice=" + std::to_string(ReplayCheckerPool::kCheckerNice) +
                                 " policy=" + std::to_string(SCHED_BATCH);
    EXPECT_EQ(answer.reason.substr(0, expected.size()), expected);
    const std::string slice = answer.reason.substr(answer.reason.find("slice=") + 6);
    if (slice != "-" && kernelHasCustomSlices()) {
        EXPECT_EQ(slice, std::to_string(ReplayCheckerPool::kCheckerSliceMicros * 1000));
    }
}

}  // namespace
