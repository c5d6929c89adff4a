#pragma once
// The software target's pool of drawing threads. `run(jobs, task)` calls task(job, worker) once
// for every job index in [0, jobs) and returns when all have returned; the calling thread is
// worker 0 and takes jobs too, so a pool of one worker starts no thread and runs everything in
// the caller. Jobs are taken in order from a shared counter by whichever worker is free; a task
// must give the same result whichever worker runs it (each job owns its own output).
// The pool owns its threads: the destructor stops and joins them. It is used from one thread
// at a time (the one that owns the target).

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class SoftwareWorkers {
public:
    // min(4, hardware threads), at least 1.
    static int defaultCount();

    explicit SoftwareWorkers(int count);
    ~SoftwareWorkers();
    SoftwareWorkers(const SoftwareWorkers&) = delete;
    SoftwareWorkers& operator=(const SoftwareWorkers&) = delete;

    [[nodiscard]] int count() const { return int(threads_.size()) + 1; }

    template <class Task>
    void run(size_t jobs, Task& task) {
        run(jobs, [](void* context, size_t job, int worker) { (*static_cast<Task*>(context))(job, worker); }, &task);
    }

private:
    using Call = void (*)(void* context, size_t job, int worker);
    void run(size_t jobs, Call call, void* context);
    void serve(int worker);
    // Takes the next of the `jobs` jobs of batch `batch`; false when that batch has none left.
    bool claim(uint32_t batch, size_t jobs, size_t& job);
    // Counts `done` jobs of a batch of `jobs` as finished; the last one wakes the caller.
    void finish(size_t done, size_t jobs);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;      // a batch started, or the pool stops
    std::condition_variable finished_;  // the last job of a batch is done
    bool stopping_ = false;
    uint32_t batch_ = 0;  // under mutex_
    Call call_ = nullptr;   // the batch's task, under mutex_
    void* context_ = nullptr;
    size_t jobs_ = 0;
    // The batch number (high half) and its next job (low half): a worker that comes late
    // cannot take a job of a later batch with an earlier batch's task.
    std::atomic<uint64_t> next_{0};
    std::atomic<size_t> done_{0};
};

}  // namespace engine
