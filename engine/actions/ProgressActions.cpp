#include "engine/actions/ProgressActions.h"

#include "engine/actions/ProgressTarget.h"
#include "engine/base/Log.h"
#include "engine/actions/ActionTarget.h"

namespace engine {
namespace {
constexpr float kFull = 100.f;
}  // namespace

RefPtr<ProgressTo> ProgressTo::create(float duration, float percent) { return makeRef<ProgressTo>(duration, percent); }

ProgressTo::ProgressTo(float duration, float percent) : ActionInterval(duration), to_(percent) {}

ProgressTo::ProgressTo(float duration, float from, float to) : ActionInterval(duration), fixedFrom_(from), to_(to) {}

void ProgressTo::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    progress_ = dynamic_cast<ProgressTarget*>(target);
    if (!progress_) {
        log("ProgressTo: the target shows no percentage; nothing changes");
        return;
    }
    if (fixedFrom_) {
        from_ = *fixedFrom_;
    } else {
        from_ = progress_->getPercentage();
        if (from_ >= kFull) from_ = 0.f;
    }
}

void ProgressTo::update(float t) {
    if (progress_) progress_->setPercentage(interpolate(from_, to_, t));
}

void ProgressTo::stop() {
    progress_ = nullptr;
    ActionInterval::stop();
}

RefPtr<ProgressFromTo> ProgressFromTo::create(float duration, float from, float to) {
    return makeRef<ProgressFromTo>(duration, from, to);
}

}  // namespace engine
