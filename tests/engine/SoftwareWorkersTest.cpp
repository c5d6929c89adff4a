// The software target's drawing threads: every job of every batch runs exactly once, on a
// worker the pool has, and the caller gets control back only when all of them are done.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/render/SoftwareWorkers.h"

using engine::SoftwareWorkers;

namespace {

TEST(SoftwareWorkersTest, EveryJobOfEveryBatchRunsOnceBeforeRunReturns) {
    struct Case {
        int workers;
        size_t jobs;
    };
    const Case cases[] = {{1, 0}, {1, 7}, {2, 0}, {2, 1}, {2, 2}, {3, 30}, {4, 3}, {4, 64}, {6, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.workers) + " workers, " + std::to_string(c.jobs) + " jobs");
        SoftwareWorkers pool(c.workers);
        EXPECT_EQ(pool.count(), c.workers);
        for (int batch = 0; batch < 200; ++batch) {
            std::vector<std::atomic<int>> runs(c.jobs);
            std::atomic<int> badWorker{0};
            auto task = [&](size_t job, int worker) {
                if (worker < 0 || worker >= c.workers) badWorker.fetch_add(1);
                runs[job].fetch_add(1);
            };
            pool.run(c.jobs, task);
            for (size_t job = 0; job < c.jobs; ++job) ASSERT_EQ(runs[job].load(), 1) << "batch " << batch << " job " << job;
            ASSERT_EQ(badWorker.load(), 0);
        }
    }
}

// A worker's results are seen by the caller once run returns, and two workers never hold the
// same job: each job writes its own slot without synchronisation (the thread sanitizer
// checks the hand-over).
TEST(SoftwareWorkersTest, ResultsOfTheJobsAreTheCallersWhenRunReturns) {
    SoftwareWorkers pool(4);
    std::vector<long> slots(48);
    for (long batch = 1; batch <= 100; ++batch) {
        auto task = [&](size_t job, int) { slots[job] = batch * long(job); };
        pool.run(slots.size(), task);
        for (size_t job = 0; job < slots.size(); ++job) ASSERT_EQ(slots[job], batch * long(job));
    }
}

// Past the 65535 jobs that one batch can count.
TEST(SoftwareWorkersTest, VeryManyJobsRunOnceEach) {
    SoftwareWorkers pool(3);
    std::vector<std::atomic<int>> runs(70000);
    auto task = [&](size_t job, int) { runs[job].fetch_add(1); };
    pool.run(runs.size(), task);
    EXPECT_EQ(std::count_if(runs.begin(), runs.end(), [](const std::atomic<int>& r) { return r.load() == 1; }),
              long(runs.size()));
}

// A pool starts its drawing threads with the first batch it can share out, not before: a
// program that never draws such a batch starts none, and one that does keeps them.
TEST(SoftwareWorkersTest, ThreadsStartWithTheFirstBatchOfSeveralJobs) {
    SoftwareWorkers pool(4);
    EXPECT_EQ(pool.count(), 4);
    EXPECT_EQ(pool.startedThreads(), 0) << "threads started before any batch";
    std::vector<int> runs(5);
    auto task = [&](size_t job, int) { runs[job]++; };
    pool.run(0, task);
    pool.run(1, task);
    EXPECT_EQ(pool.startedThreads(), 0) << "a batch of one job runs in the caller";
    EXPECT_EQ(runs[0], 1);
    pool.run(runs.size(), task);
    EXPECT_EQ(pool.startedThreads(), 3);
    pool.run(runs.size(), task);
    EXPECT_EQ(pool.startedThreads(), 3) << "threads started again";
    EXPECT_EQ(runs, (std::vector<int>{3, 2, 2, 2, 2}));
    EXPECT_EQ(SoftwareWorkers(1).startedThreads(), 0);
}

TEST(SoftwareWorkersTest, APoolAskedForNoWorkersHasTheCallerAndDefaultsAreBounded) {
    EXPECT_EQ(SoftwareWorkers(0).count(), 1);
    EXPECT_EQ(SoftwareWorkers(-3).count(), 1);
    EXPECT_GE(SoftwareWorkers::defaultCount(), 1);
    EXPECT_LE(SoftwareWorkers::defaultCount(), 4);
}

}  // namespace
