#include "engine/actions/Sequence.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

RefPtr<Sequence> Sequence::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    return makeRef<Sequence>(std::move(actions));
}

Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions) : ActionInterval(0.f) {
    double total = 0.0;
    for (auto& action : actions) {
        if (!action) {
            log("Sequence: null action skipped");
            continue;
        }
        total += static_cast<double>(action->getDuration());
        ends_.push_back(total);
        actions_.push_back(std::move(action));
    }
    setDuration(static_cast<float>(total));
}

void Sequence::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

double Sequence::secondsToNextEvent() const {
    if (!currentStarted_ || current_ >= actions_.size() || !actions_[current_]->eventsAtEndsOnly()) return 0;
    return ends_[current_] - kActionTimeEpsilon - elapsedSeconds();
}

void Sequence::update(float t) { advanceTo(static_cast<double>(t) * static_cast<double>(getDuration()), t >= 1.f); }

void Sequence::advanceTo(double seconds, bool finished) {
    const unsigned run = epoch();
    while (current_ < actions_.size()) {
        FiniteTimeAction& child = *actions_[current_];
        if (!currentStarted_) {
            child.startWithTarget(getTarget());
            currentStarted_ = true;
        }
        const double start = current_ > 0 ? ends_[current_ - 1] : 0.0;
        if (!finished && seconds + kActionTimeEpsilon < ends_[current_]) {
            child.update(static_cast<float>(std::clamp((seconds - start) / static_cast<double>(child.getDuration()), 0.0, 1.0)));
            return;
        }
        child.update(1.f);
        if (run != epoch()) return;  // the child's callback stopped or restarted the sequence
        child.stop();
        ++current_;
        currentStarted_ = false;
    }
}

}  // namespace engine
