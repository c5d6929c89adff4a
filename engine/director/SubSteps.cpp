#include "engine/director/SubSteps.h"

#include <algorithm>
#include <cmath>

namespace engine {

void SubSteps::setStepSeconds(double seconds) {
    const double step = std::isfinite(seconds) && seconds > 0 ? std::min(seconds, kMaxStepSeconds) : 0;
    if (step == step_) return;
    step_ = step;
    clear();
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

bool SubSteps::stepDue() const {
    return on() && origin_ + static_cast<double>(steps_ + 1) * step_ <= clock_ + kEpsilon;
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
