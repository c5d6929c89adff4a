#pragma once
// Token buckets, one per caller (an address, a player): each holds up to `perMinute` tokens,
// refilled at perMinute / 60 a second, and a call takes one. A caller whose bucket is empty is
// told how many whole seconds until a token is back (the answer's Retry-After). A limit of 0
// takes no tokens: every call passes.
//
// The table of buckets is bounded: at kMaxCallers, buckets that have refilled completely are
// dropped (they hold nothing a fresh one would not); when none has, a new caller is refused
// until one has, so a flood from many addresses cannot grow the server's memory. Thread-safe
// (one mutex); the clock is injected so that tests step it.

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vonaro::server {

class RateLimiter {
public:
    static constexpr size_t kMaxCallers = 100000;
    // Monotonic seconds.
    using Clock = std::function<double()>;

    // `perMinute` 0: unlimited.
    explicit RateLimiter(unsigned perMinute, Clock clock = steadySeconds, size_t maxCallers = kMaxCallers);

    struct Wait {
        int seconds = 0;            // 0: go on (a token was taken); else at least 1
        bool newlyLimited = false;  // the first refusal since the caller last went on
    };
    Wait take(const std::string& caller);
    [[nodiscard]] unsigned perMinute() const { return perMinute_; }

    static double steadySeconds();

private:
    struct Bucket {
        double tokens = 0;
        double updated = 0;
        bool refusing = false;
    };
    void refill(Bucket& bucket, double now) const;
    void dropFullBuckets(double now);

    unsigned perMinute_;
    double perSecond_;
    Clock clock_;
    size_t maxCallers_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace vonaro::server
