#include "engine/render/SoftwareWakeWord.h"

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#endif

namespace engine {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the futex word is the atomic's own storage");

void SoftwareWakeWord::set(uint32_t value) {
    word_.store(value, std::memory_order_release);
    wakeAll();
}

uint32_t SoftwareWakeWord::add(uint32_t amount, uint32_t wakeAt) {
    const uint32_t now = word_.fetch_add(amount, std::memory_order_acq_rel) + amount;
    if (now == wakeAt) wakeAll();
    return now;
}

#if defined(__linux__)

namespace {
long futex(std::atomic<uint32_t>& word, int operation, uint32_t value) {
    return syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), operation, value, nullptr, nullptr, 0);
}
}  // namespace

void SoftwareWakeWord::wakeAll() { futex(word_, FUTEX_WAKE_PRIVATE, uint32_t(INT_MAX)); }

void SoftwareWakeWord::waitWhile(uint32_t seen) {
    // The kernel sleeps only while the word still holds `seen`, so no change is missed.
    if (load() == seen) futex(word_, FUTEX_WAIT_PRIVATE, seen);
}

#else

void SoftwareWakeWord::wakeAll() {
    { const std::lock_guard<std::mutex> lock(mutex_); }
    changed_.notify_all();
}

void SoftwareWakeWord::waitWhile(uint32_t seen) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return load() != seen; });
}

#endif

}  // namespace engine
