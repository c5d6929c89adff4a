#pragma once
// Holds a test server's handler until the test opens the gate, and tells the test when a
// handler is being held. Both waits are bounded (kGuard), so a failing test still ends.
// Thread-safe: the server's thread holds, the test's thread waits and opens.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testsupport {

class HandlerGate {
public:
    static constexpr std::chrono::seconds kGuard{30};  // only a hang reaches it

    void open() {
        const std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Server side: waits until opened.
    void hold() {
        std::unique_lock<std::mutex> lock(mutex_);
        held_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, kGuard, [this] { return open_; });
    }
    // Test side: true once a handler is held (false if the guard ran out).
    bool waitUntilHolding() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kGuard, [this] { return held_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    bool held_ = false;
};

}  // namespace testsupport
