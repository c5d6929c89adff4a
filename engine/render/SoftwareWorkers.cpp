#include "engine/render/SoftwareWorkers.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "engine/base/Log.h"

namespace engine {
namespace {

constexpr int kMostByDefault = 4;
constexpr uint32_t kMostJobs = 0xFFFF;
// The caller waits for the others' last jobs awake this long (they end within microseconds
// as a rule), then sleeps.
constexpr std::chrono::microseconds kSpin{100};
constexpr int kPollsPerClock = 32;

uint64_t firstJobOf(uint32_t batch, uint32_t jobs) { return uint64_t(batch) << 32 | uint64_t(jobs) << 16; }

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

}  // namespace

int SoftwareWorkers::defaultCount() {
    const int hardware = int(std::thread::hardware_concurrency());
    return std::clamp(hardware, 1, kMostByDefault);
}

SoftwareWorkers::SoftwareWorkers(int count) : count_(std::max(count, 1)) {}

void SoftwareWorkers::startThreads() {
    started_ = true;
    const int threads = count_ - 1;
    threads_.reserve(size_t(threads));
    for (int worker = 1; worker <= threads; ++worker) {
        try {
            threads_.emplace_back([this, worker] { serve(worker); });
        } catch (const std::system_error& error) {
            log("SoftwareWorkers: could not start drawing thread %d (%s); drawing with %d", worker, error.what(),
                worker);
            count_ = worker;
            break;
        }
    }
}

SoftwareWorkers::~SoftwareWorkers() {
    if (threads_.empty()) return;
    stopping_.store(true, std::memory_order_release);
    batch_.set(batch_.load() + 1);
    for (std::thread& thread : threads_) thread.join();
}

void SoftwareWorkers::run(size_t jobs, Call call, void* context) {
    if (jobs == 0) return;
    if (!started_ && count_ > 1 && jobs > 1 && jobs <= kMostJobs) startThreads();
    if (threads_.empty() || jobs == 1 || jobs > kMostJobs) {
        for (size_t job = 0; job < jobs; ++job) call(context, job, 0);
        return;
    }
    const uint32_t count = uint32_t(jobs);
    uint32_t batch = batch_.load() + 1;
    if (batch == 0) batch = 1;  // 0 is the number no batch has, which workers start from
    call_.store(call, std::memory_order_relaxed);
    context_.store(context, std::memory_order_relaxed);
    done_.store(0);
    next_.store(firstJobOf(batch, count), std::memory_order_relaxed);
    batch_.set(batch);  // publishes all of the above

    uint32_t size = count;
    const uint32_t mine = work(batch, call, context, 0, size);
    uint32_t done = done_.add(mine, count);
    const auto spinUntil = std::chrono::steady_clock::now() + kSpin;
    bool sleep = false;
    for (int polls = 1; done != count; ++polls) {
        sleep = sleep || (polls % kPollsPerClock == 0 && std::chrono::steady_clock::now() >= spinUntil);
        if (sleep) done_.waitWhile(done);
        else relax();
        done = done_.load();
    }
}

uint32_t SoftwareWorkers::work(uint32_t batch, Call call, void* context, int worker, uint32_t& jobs) {
    uint32_t job = 0, done = 0;
    while (claim(batch, job, jobs)) {
        call(context, job, worker);
        ++done;
    }
    return done;
}

bool SoftwareWorkers::claim(uint32_t batch, uint32_t& job, uint32_t& jobs) {
    uint64_t next = next_.load(std::memory_order_acquire);
    for (;;) {
        const uint32_t size = uint32_t(next >> 16) & kMostJobs, taken = uint32_t(next) & kMostJobs;
        if (uint32_t(next >> 32) != batch || taken >= size) return false;
        if (next_.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel)) {
            job = taken;
            jobs = size;
            return true;
        }
    }
}

void SoftwareWorkers::serve(int worker) {
    uint32_t seen = 0;
    for (;;) {
        uint32_t batch = batch_.load();
        while (batch == seen) {
            batch_.waitWhile(seen);
            batch = batch_.load();
        }
        if (stopping_.load(std::memory_order_acquire)) return;
        seen = batch;
        // Read before a job is taken: when one is, the batch is not over, so these are its own.
        const Call call = call_.load(std::memory_order_relaxed);
        void* context = context_.load(std::memory_order_relaxed);
        uint32_t jobs = 0;
        if (const uint32_t done = work(batch, call, context, worker, jobs)) done_.add(done, jobs);
    }
}

}  // namespace engine
