#pragma once
// The background writer of the replay store: saves run in the order given on one thread of
// its own, so that the frame that shows a result never waits for the disk. `flush` returns
// once every save given before it has been carried out; the store's readers and the host's
// shutdown call it, and the writer's destructor does it too, so no replay given is lost at
// exit. Where no thread can be started, a save runs at once on the caller's thread.
// The shared writer is `instance()`; tests may make their own.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class ReplayStoreWriter {
public:
    static ReplayStoreWriter& instance();

    ReplayStoreWriter() = default;
    ~ReplayStoreWriter();
    ReplayStoreWriter(const ReplayStoreWriter&) = delete;
    ReplayStoreWriter& operator=(const ReplayStoreWriter&) = delete;

    // Queues `save`: it must not call flush (it runs on the writer's thread).
    void post(std::function<void()> save);
    void flush();

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable wake_;  // a save queued, or stopping
    std::condition_variable idle_;  // the queue ran empty
    std::deque<std::function<void()>> queue_;
    bool writing_ = false;  // a save taken from the queue is running
    bool stopping_ = false;
    std::thread thread_;  // started by the first save
};
