#include "engine/actions/Animate.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"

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

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    if (!sprite_) log("Animate: the target is not a sprite; nothing is shown");
    originalFrame_ = sprite_ && animation_->getRestoreOriginalFrame() ? sprite_->displayFrame() : nullptr;
    anyShown_ = false;
}

void Animate::update(float t) {
    const auto& frames = animation_->getFrames();
    if (!sprite_ || frames.empty()) return;
    const size_t last = frames.size() - 1;
    const size_t index = std::min(last, static_cast<size_t>(t * static_cast<float>(frames.size()) + kFrameTolerance));
    if (anyShown_ && index == shownFrame_) return;
    sprite_->setDisplayFrame(frames[index]);
    shownFrame_ = index;
    anyShown_ = true;
}

void Animate::stop() {
    if (sprite_ && originalFrame_) sprite_->setDisplayFrame(originalFrame_);
    sprite_ = nullptr;
    originalFrame_ = nullptr;
    ActionInterval::stop();
}

}  // namespace engine
