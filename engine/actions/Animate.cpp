#include "engine/actions/Animate.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/actions/FrameTarget.h"

namespace engine {
namespace {
// t x frames lands a hair below whole numbers at frame boundaries; count those as reached.
constexpr float kFrameTolerance = 1e-4f;
}  // namespace

RefPtr<Animate> Animate::create(const RefPtr<Animation>& animation) {
    if (!animation) {
        log("Animate: null animation");
        return nullptr;
    }
    return makeRef<Animate>(animation);
}

Animate::Animate(const RefPtr<Animation>& animation) : ActionInterval(animation->getDuration()), animation_(animation) {}

void Animate::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    frameTarget_ = dynamic_cast<FrameTarget*>(target);
    if (!frameTarget_) log("Animate: the target is not a sprite; nothing is shown");
    originalFrame_ = frameTarget_ && animation_->getRestoreOriginalFrame() ? frameTarget_->displayFrame() : nullptr;
    anyShown_ = false;
}

void Animate::update(float t) {
    const auto& frames = animation_->getFrames();
    if (!frameTarget_ || frames.empty()) return;
    const size_t last = frames.size() - 1;
    const size_t index = std::min(last, static_cast<size_t>(t * static_cast<float>(frames.size()) + kFrameTolerance));
    if (anyShown_ && index == shownFrame_) return;
    frameTarget_->setDisplayFrame(frames[index]);
    shownFrame_ = index;
    anyShown_ = true;
}

void Animate::stop() {
    if (frameTarget_ && originalFrame_) frameTarget_->setDisplayFrame(originalFrame_);
    frameTarget_ = nullptr;
    originalFrame_ = nullptr;
    ActionInterval::stop();
}

}  // namespace engine
