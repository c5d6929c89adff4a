#include "engine/actions/Spawn.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

RefPtr<Spawn> Spawn::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    return makeRef<Spawn>(std::move(actions));
}

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions) : ActionInterval(0.f) {
    float longest = 0.f;
    for (auto& action : actions) {
        if (!action) {
            log("Spawn: null action skipped");
            continue;
        }
        longest = std::max(longest, action->getDuration());
        actions_.push_back(std::move(action));
    }
    running_.assign(actions_.size(), 0);
    setDuration(longest);
}

void Spawn::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    for (size_t i = 0; i < actions_.size(); ++i) {
        actions_[i]->startWithTarget(target);
        running_[i] = 1;
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (running_[i]) {
            running_[i] = 0;
            actions_[i]->stop();
        }
    ActionInterval::stop();
}

void Spawn::update(float t) { advanceTo(static_cast<double>(t) * static_cast<double>(getDuration()), t >= 1.f); }

void Spawn::advanceTo(double seconds, bool finished) {
    const unsigned run = epoch();
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!running_[i]) continue;
        FiniteTimeAction& child = *actions_[i];
        const double duration = static_cast<double>(child.getDuration());
        const bool childFinished = finished || seconds + kActionTimeEpsilon >= duration;
        child.update(childFinished ? 1.f : static_cast<float>(std::clamp(seconds / duration, 0.0, 1.0)));
        if (run != epoch()) return;  // the child's callback stopped or restarted the spawn
        if (childFinished) {
            running_[i] = 0;
            child.stop();
        }
    }
}

}  // namespace engine
