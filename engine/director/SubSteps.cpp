#include "engine/director/SubSteps.h"

#include <algorithm>
#include <cmath>

namespace engine {

void SubSteps::setStepSeconds(double seconds) {
    const double step = std::isfinite(seconds) && seconds > 0 ? std::min(seconds, kMaxStepSeconds) : 0;
    if (step == step_) return;
    step_ = step;
    setMerging(mergingWanted_);
    clear();
}

void SubSteps::setMerging(bool on) {
    mergingWanted_ = on;
    int exponent = 0;
    merges_ = on && step_ > 0 && std::frexp(step_, &exponent) == 0.5;
}

void SubSteps::beginFrame(double dt) {
    const double frameStart = clock_;
    if (std::isfinite(dt) && dt > 0) clock_ += dt;
    for (TimedTouch& touch : arriving_) {
        touch.time = touch.secondsAgo < 0 ? frameStart : clock_ - touch.secondsAgo;
        timed_.push_back(std::move(touch));
    }
    arriving_.clear();
}

bool SubSteps::fits(int64_t steps) const {
    return origin_ + static_cast<double>(steps_ + steps) * step_ <= clock_ + kEpsilon;
}

bool SubSteps::stepDue() const { return on() && fits(1); }

int64_t SubSteps::stepsWithin(double seconds) const {
    if (!(seconds > 0)) return 1;
    const double steps = std::ceil(seconds / step_ - kMergeMargin);
    return steps < 1 ? 1 : steps >= static_cast<double>(kMaxMergedSteps) ? kMaxMergedSteps : static_cast<int64_t>(steps);
}

int64_t SubSteps::stepsToRun(double secondsToEvent) const {
    if (!merges_) return 1;
    int64_t steps = stepsWithin(secondsToEvent);
    if (!timed_.empty()) steps = std::min(steps, stepsWithin(timed_.front().time - stepClock()));
    // The whole steps before the clock, counted down to the one stepDue would run last.
    steps = std::min(steps, stepsWithin(clock_ - stepClock()));
    while (steps > 1 && !fits(steps)) --steps;
    return steps;
}

std::optional<TimedTouch> SubSteps::takeDueTouch() {
    if (timed_.empty() || timed_.front().time > stepClock() + kEpsilon) return std::nullopt;
    TimedTouch touch = std::move(timed_.front());
    timed_.pop_front();
    return touch;
}

void SubSteps::clear() {
    arriving_.clear();
    timed_.clear();
    origin_ = clock_;
    steps_ = 0;
}

}  // namespace engine
