#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(ActionTarget* target) {
    target_ = target;
    ++epoch_;
}

void Action::stop() {
    target_ = nullptr;
    ++epoch_;
}

void ActionInterval::startWithTarget(ActionTarget* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
}

bool ActionInterval::isDone() const { return elapsed_ + kActionTimeEpsilon >= static_cast<double>(getDuration()); }

double ActionInterval::secondsToNextEvent() const {
    if (!eventsAtEndsOnly()) return 0;
    return static_cast<double>(getDuration()) - kActionTimeEpsilon - elapsed_;
}

void ActionInterval::step(float dt) {
    elapsed_ += static_cast<double>(dt);
    advanceTo(elapsed_, isDone());
}

void ActionInterval::advanceTo(double seconds, bool finished) {
    const double t = finished ? 1.0 : seconds / static_cast<double>(getDuration());
    update(static_cast<float>(std::clamp(t, 0.0, 1.0)));
}

void ActionInstant::startWithTarget(ActionTarget* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float dt) {
    done_ = true;
    update(1.f);
}

}  // namespace engine
