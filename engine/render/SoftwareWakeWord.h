#pragma once
// A 32-bit word that threads can sleep on until it changes, for the software target's drawing
// threads. On Linux (and Android) it is a futex: waking takes no lock, so a thread the system
// holds back can never hold up the one that wakes it. Elsewhere a mutex and a condition
// variable stand in.

#include <atomic>
#include <cstdint>

#if !defined(__linux__)
#include <condition_variable>
#include <mutex>
#endif

namespace engine {

class SoftwareWakeWord {
public:
    [[nodiscard]] uint32_t load() const { return word_.load(std::memory_order_acquire); }
    // Sets the word (release) without waking anyone.
    void store(uint32_t value) { word_.store(value, std::memory_order_release); }
    // Sets the word (release) and wakes every thread waiting on it.
    void set(uint32_t value);
    // Adds to the word (acq_rel) and returns the new value; wakes every waiting thread when
    // the new value is `wakeAt`.
    uint32_t add(uint32_t amount, uint32_t wakeAt);
    // Returns once the word is no longer `seen` (it may return early; callers check again).
    void waitWhile(uint32_t seen);

private:
    void wakeAll();
    std::atomic<uint32_t> word_{0};
#if !defined(__linux__)
    std::mutex mutex_;
    std::condition_variable changed_;
#endif
};

}  // namespace engine
