/*
 * Runs queued saves one after another on a thread that the first post starts. One mutex guards the
 * queue and both flags; wake_ calls the thread to work or to stop, and idle_ tells flush that
 * nothing is queued or running.
 */
#include "replay/ReplayStoreWriter.h"

#include <system_error>
#include <utility>

#include "engine/base/Log.h"

ReplayStoreWriter& ReplayStoreWriter::instance() {
    static ReplayStoreWriter writer;
    return writer;
}

ReplayStoreWriter::~ReplayStoreWriter() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();  // the thread empties the queue before it ends
}

void ReplayStoreWriter::post(std::function<void()> save) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { serve(); });
            } catch (const std::system_error& error) {
                engine::log("ReplayStoreWriter: no writer thread (%s); saving at once", error.what());
            }
        }
        if (thread_.joinable()) {
            queue_.push_back(std::move(save));
            // A moved-from std::function has an unspecified state, so it is emptied here: the test
            // below takes a non-empty `save` as one that was not queued.
            save = nullptr;
        }
    }
    if (save) {
        save();
        return;
    }
    wake_.notify_one();
}

void ReplayStoreWriter::flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void ReplayStoreWriter::serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and everything is written
        std::function<void()> save = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        // Unlocked so that post need not wait for the disk; writing_ keeps flush waiting
        // meanwhile, as the queue may already be empty.
        lock.unlock();
        save();
        lock.lock();
        writing_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}
