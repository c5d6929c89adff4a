#pragma once
// A frame animation: sprite frames shown one after the other, each for `delayPerFrame`
// seconds, played on a Sprite by Animate. With restoreOriginalFrame the sprite shows its
// own frame again when the animation ends or is stopped.

#include <vector>

#include "engine/base/Ref.h"
#include "engine/graphics/SpriteFrame.h"

namespace engine {

class Animation : public Ref {
public:
    // Null frames are skipped (logged).
    static RefPtr<Animation> create(std::vector<RefPtr<SpriteFrame>> frames, float delayPerFrame);

    void addSpriteFrame(const RefPtr<SpriteFrame>& frame);
    [[nodiscard]] const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
    [[nodiscard]] float getDelayPerFrame() const { return delayPerFrame_; }
    [[nodiscard]] float getDuration() const { return delayPerFrame_ * static_cast<float>(frames_.size()); }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    [[nodiscard]] bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

private:
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delayPerFrame_ = 0.f;
    bool restoreOriginalFrame_ = false;

protected:
    friend struct RefFactory;
    Animation() = default;
};

}  // namespace engine
