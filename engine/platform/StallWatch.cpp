#include "engine/platform/StallWatch.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

// As the transfers cap their time-outs: a day at most; and a millisecond at least, so a
// progress call without new bytes right after some is never a stall.
constexpr double kLongestSeconds = 24.0 * 60 * 60;
constexpr double kShortestSeconds = 0.001;

}  // namespace

StallWatch::StallWatch(double readTimeoutSeconds)
    : seconds_(std::clamp(readTimeoutSeconds, kShortestSeconds, kLongestSeconds)),
      limit_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds_))) {}

bool StallWatch::stalled(std::int64_t received, Clock::time_point now) {
    if (received > received_) {
        received_ = received;
        lastByte_ = now;
        return false;
    }
    return received_ > 0 && now - lastByte_ >= limit_;
}

std::string StallWatch::message() const {
    char text[64];
    std::snprintf(text, sizeof text, "%s %g s", kMessage, seconds_);
    return text;
}

}  // namespace engine
