#include "RateLimiter.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vonaro::server {

RateLimiter::RateLimiter(unsigned perMinute, Clock clock, size_t maxCallers)
    : perMinute_(perMinute), perSecond_(perMinute / 60.0), clock_(std::move(clock)), maxCallers_(maxCallers) {}

double RateLimiter::steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void RateLimiter::refill(Bucket& bucket, double now) const {
    const double elapsed = std::max(0.0, now - bucket.updated);
    bucket.tokens = std::min<double>(perMinute_, bucket.tokens + elapsed * perSecond_);
    bucket.updated = now;
}

void RateLimiter::dropFullBuckets(double now) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        refill(it->second, now);
        it = it->second.tokens >= perMinute_ ? buckets_.erase(it) : std::next(it);
    }
}

RateLimiter::Wait RateLimiter::take(const std::string& caller) {
    if (perMinute_ == 0) return {};
    const double now = clock_();
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = buckets_.find(caller);
    if (found == buckets_.end()) {
        if (buckets_.size() >= maxCallers_) dropFullBuckets(now);
        // Still full: the soonest any bucket refills is a full token's time away at most.
        if (buckets_.size() >= maxCallers_) return {static_cast<int>(std::ceil(1.0 / perSecond_)), false};
        found = buckets_.emplace(caller, Bucket{static_cast<double>(perMinute_), now}).first;
    }
    Bucket& bucket = found->second;
    refill(bucket, now);
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        bucket.refusing = false;
        return {};
    }
    const bool newlyLimited = !bucket.refusing;
    bucket.refusing = true;
    // The small allowance keeps rounding (20.0000001 s) from adding a whole second.
    const double seconds = (1.0 - bucket.tokens) / perSecond_ - 1e-6;
    return {std::max(1, static_cast<int>(std::ceil(seconds))), newlyLimited};
}

}  // namespace vonaro::server
