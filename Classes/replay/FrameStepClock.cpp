#include "replay/FrameStepClock.h"

#include <algorithm>
#include <cmath>

#include "replay/Replay.h"

FrameStepClock::FrameStepClock(double longestStepSeconds) : longestStep_(longestStepSeconds) {}

float FrameStepClock::step(double realSeconds, bool catchUp) {
    const double due = std::clamp(realSeconds, 0.0, catchUp ? kMaxCatchUpSeconds : longestStep_) + carried_;
    const double ticks = std::floor(due * Replay::kStepTicksPerSecond);
    carried_ = due - ticks / Replay::kStepTicksPerSecond;
    return static_cast<float>(ticks / Replay::kStepTicksPerSecond);
}
