#pragma once
// The software target's pool of drawing threads. `run(jobs, task)` calls task(job, worker) once
// for every job index in [0, jobs) and returns when all have returned; the calling thread is
// worker 0 and takes jobs too, so a pool of one worker starts no thread and runs everything in
// the caller. Jobs are taken in order from a shared counter by whichever worker is free; a task
// must give the same result whichever worker runs it (each job owns its own output).
// Starting a batch and finishing one take no lock (futex words, SoftwareWakeWord): a drawing
// thread that the system holds back can delay only the jobs it has taken, never the start of
// a frame. The threads start with the first batch that can use them (more than one job), so a
// pool that never draws such a batch starts none. The pool owns its threads: the destructor
// stops and joins those that started. It is used from one thread at a time (the one that owns
// the target).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/render/SoftwareWakeWord.h"

namespace engine {

class SoftwareWorkers {
public:
    // min(4, hardware threads), at least 1.
    static int defaultCount();

    explicit SoftwareWorkers(int count);
    ~SoftwareWorkers();
    SoftwareWorkers(const SoftwareWorkers&) = delete;
    SoftwareWorkers& operator=(const SoftwareWorkers&) = delete;

    // The workers a batch is shared among, the caller's included: as asked, or fewer when a
    // drawing thread could not start.
    [[nodiscard]] int count() const { return count_; }
    // Drawing threads running now (none before the first batch of more than one job).
    [[nodiscard]] int startedThreads() const { return int(threads_.size()); }

    template <class Task>
    void run(size_t jobs, Task& task) {
        run(jobs, [](void* context, size_t job, int worker) { (*static_cast<Task*>(context))(job, worker); }, &task);
    }

private:
    using Call = void (*)(void* context, size_t job, int worker);
    void run(size_t jobs, Call call, void* context);
    // Starts the drawing threads the first time a batch needs them; a thread that cannot start
    // is logged and the pool goes on with those that did.
    void startThreads();
    void serve(int worker);
    // Takes the next job of batch `batch` (`job`) and tells its size (`jobs`); false when the
    // batch has none left.
    bool claim(uint32_t batch, uint32_t& job, uint32_t& jobs);
    // Runs jobs of the batch while there are any; returns how many, and the batch's size.
    uint32_t work(uint32_t batch, Call call, void* context, int worker, uint32_t& jobs);

    int count_;
    bool started_ = false;
    std::vector<std::thread> threads_;
    SoftwareWakeWord batch_;  // the latest batch's number; idle workers sleep on it
    SoftwareWakeWord done_;   // jobs of the latest batch finished; the caller sleeps on it
    std::atomic<bool> stopping_{false};
    // The latest batch's task, set before its number is published. A worker that read it for
    // an older batch can take none of this one's jobs: see next_.
    std::atomic<Call> call_{nullptr};
    std::atomic<void*> context_{nullptr};
    // The batch number (high 32 bits), its number of jobs (16 bits) and its next job (low 16
    // bits), taken in one compare-and-swap: a worker that comes late cannot take a job of a
    // later batch with an earlier batch's task, nor one past its batch's end.
    std::atomic<uint64_t> next_{0};
};

}  // namespace engine
