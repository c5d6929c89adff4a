#include "engine/actions/Animation.h"

#include "engine/base/Log.h"

namespace engine {

RefPtr<Animation> Animation::create(std::vector<RefPtr<SpriteFrame>> frames, float delayPerFrame) {
    auto animation = makeRef<Animation>();
    animation->delayPerFrame_ = delayPerFrame > 0.f ? delayPerFrame : 0.f;
    for (auto& frame : frames) animation->addSpriteFrame(frame);
    return animation;
}

void Animation::addSpriteFrame(const RefPtr<SpriteFrame>& frame) {
    if (!frame) {
        log("Animation: null sprite frame skipped");
        return;
    }
    frames_.push_back(frame);
}

}  // namespace engine
