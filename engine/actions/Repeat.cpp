#include "engine/actions/Repeat.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {
namespace {
// Bounds the work of one step when the inner action is far shorter than a frame.
constexpr unsigned kMaxCyclesPerStep = 1000;
}  // namespace

RefPtr<Repeat> Repeat::create(const RefPtr<FiniteTimeAction>& action, unsigned times) {
    if (!action) {
        log("Repeat: null action");
        return nullptr;
    }
    return makeRef<Repeat>(action, times);
}

Repeat::Repeat(const RefPtr<FiniteTimeAction>& action, unsigned times)
    : ActionInterval(action->getDuration() * static_cast<float>(times)), inner_(action), times_(times) {}

void Repeat::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (completed_ < times_) {
        completed_ = times_;
        inner_->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float t) { advanceTo(static_cast<double>(t) * static_cast<double>(getDuration()), t >= 1.f); }

void Repeat::advanceTo(double seconds, bool finished) {
    const double cycle = static_cast<double>(inner_->getDuration());
    const double reached = finished || cycle <= 0.0
                               ? times_
                               : std::min<double>(times_, std::floor((seconds + kActionTimeEpsilon) / cycle));
    const unsigned run = epoch();
    while (completed_ < reached) {
        inner_->update(1.f);
        if (run != epoch()) return;  // the inner action's callback stopped or restarted us
        inner_->stop();
        if (++completed_ < times_) inner_->startWithTarget(getTarget());
    }
    if (completed_ < times_)
        inner_->update(static_cast<float>(std::clamp(seconds / cycle - completed_, 0.0, 1.0)));
}

RefPtr<RepeatForever> RepeatForever::create(const RefPtr<ActionInterval>& action) {
    if (!action) {
        log("RepeatForever: null action");
        return nullptr;
    }
    return makeRef<RepeatForever>(action);
}

RepeatForever::RepeatForever(const RefPtr<ActionInterval>& action) : inner_(action) {}

void RepeatForever::startWithTarget(ActionTarget* target) {
    Action::startWithTarget(target);
    cycleTime_ = 0.0;
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (getTarget()) inner_->stop();
    Action::stop();
}

bool RepeatForever::finishCycle(unsigned run) {
    inner_->update(1.f);
    if (run != epoch()) return false;
    inner_->stop();
    inner_->startWithTarget(getTarget());
    return true;
}

void RepeatForever::step(float dt) {
    const unsigned run = epoch();
    const double cycle = static_cast<double>(inner_->getDuration());
    if (cycle <= 0.0) {
        finishCycle(run);
        return;
    }
    cycleTime_ += static_cast<double>(dt);
    for (unsigned n = 0; cycleTime_ + kActionTimeEpsilon >= cycle; ++n) {
        if (n == kMaxCyclesPerStep) {
            cycleTime_ = std::fmod(cycleTime_, cycle);
            break;
        }
        if (!finishCycle(run)) return;
        cycleTime_ -= cycle;
    }
    inner_->update(static_cast<float>(std::clamp(cycleTime_ / cycle, 0.0, 1.0)));
}

}  // namespace engine
