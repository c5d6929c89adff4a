#pragma once
// The read time-out of a transfer that has already received bytes: true once no new byte
// has come for the time-out since the last one. libcurl's own low-speed check averages the
// speed over its last few seconds, so after received data it ends a stalled transfer about
// five seconds later than asked; a transfer's progress function feeds this watch instead.
// Before the first byte the low-speed check alone applies (its speed is zero from the
// start, so it is on time there). One watch per transfer, used on the transfer's thread.

#include <chrono>
#include <cstdint>
#include <string>

namespace engine {

class StallWatch {
public:
    using Clock = std::chrono::steady_clock;
    // Start of the error text of a transfer ended by the watch; the time-out follows.
    static constexpr const char* kMessage = "no byte received for";

    explicit StallWatch(double readTimeoutSeconds);

    // `received`: the bytes received so far at `now`. True once bytes have come and none
    // followed for the time-out.
    bool stalled(std::int64_t received, Clock::time_point now);

    [[nodiscard]] double timeoutSeconds() const { return seconds_; }
    // "no byte received for N s", the error text of a transfer it ended.
    [[nodiscard]] std::string message() const;

private:
    double seconds_;
    Clock::duration limit_;
    std::int64_t received_ = 0;
    Clock::time_point lastByte_{};
};

}  // namespace engine
