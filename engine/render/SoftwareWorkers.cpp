#include "engine/render/SoftwareWorkers.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "engine/base/Log.h"

namespace engine {
namespace {

constexpr int kMostByDefault = 4;
constexpr uint64_t kJobMask = 0xFFFFFFFFu;

constexpr std::chrono::microseconds kSpin{100};
constexpr int kPollsPerClock = 32;

uint64_t firstJobOf(uint32_t batch) { return uint64_t(batch) << 32; }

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

SoftwareWorkers::SoftwareWorkers(int count) {
    const int threads = std::max(count, 1) - 1;
    threads_.reserve(size_t(threads));
    for (int worker = 1; worker <= threads; ++worker) {
        try {
            threads_.emplace_back([this, worker] { serve(worker); });
        } catch (const std::system_error& error) {
            log("SoftwareWorkers: could not start drawing thread %d (%s); drawing with %d", worker, error.what(),
                worker);
            break;
        }
    }
}

SoftwareWorkers::~SoftwareWorkers() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void SoftwareWorkers::run(size_t jobs, Call call, void* context) {
    if (jobs == 0) return;
    if (threads_.empty() || jobs == 1) {
        for (size_t job = 0; job < jobs; ++job) call(context, job, 0);
        return;
    }
    uint32_t batch;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        batch = ++batch_;
        call_ = call;
        context_ = context;
        jobs_ = jobs;
        done_.store(0, std::memory_order_relaxed);
        next_.store(firstJobOf(batch), std::memory_order_release);
    }
    wake_.notify_all();
    size_t job = 0, done = 0;
    while (claim(batch, jobs, job)) {
        call(context, job, 0);
        ++done;
    }
    if (done_.fetch_add(done, std::memory_order_acq_rel) + done == jobs) return;
    // The others' last jobs end within microseconds as a rule: wait for them awake, for a while.
    const auto spinUntil = std::chrono::steady_clock::now() + kSpin;
    for (int polls = 0; done_.load(std::memory_order_acquire) != jobs; ++polls) {
        if (polls % kPollsPerClock == 0 && std::chrono::steady_clock::now() >= spinUntil) break;
        relax();
    }
    if (done_.load(std::memory_order_acquire) == jobs) return;
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return done_.load(std::memory_order_acquire) == jobs; });
}

bool SoftwareWorkers::claim(uint32_t batch, size_t jobs, size_t& job) {
    uint64_t next = next_.load(std::memory_order_acquire);
    for (;;) {
        if (uint32_t(next >> 32) != batch || (next & kJobMask) >= jobs) return false;
        if (next_.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel)) {
            job = size_t(next & kJobMask);
            return true;
        }
    }
}

void SoftwareWorkers::finish(size_t done, size_t jobs) {
    if (done_.fetch_add(done, std::memory_order_acq_rel) + done != jobs) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    finished_.notify_one();
}

void SoftwareWorkers::serve(int worker) {
    uint32_t seen = 0;
    for (;;) {
        Call call;
        void* context;
        size_t jobs;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || batch_ != seen; });
            if (stopping_) return;
            seen = batch_;
            call = call_;
            context = context_;
            jobs = jobs_;
        }
        size_t job = 0, done = 0;
        while (claim(seen, jobs, job)) {
            call(context, job, worker);
            ++done;
        }
        if (done > 0) finish(done, jobs);
    }
}

}  // namespace engine
