#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.f;
}

bool ActionInterval::isDone() const { return elapsed_ >= duration_; }

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    const float t = duration_ > 0.f ? std::clamp(elapsed_ / duration_, 0.f, 1.f) : 1.f;
    if (duration_ <= 0.f) elapsed_ = 0.f;  // zero-length: done at once
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float dt) {
    done_ = true;
    update(1.f);
}

}  // namespace engine
