#pragma once
// Plays an Animation on a Sprite (a FrameTarget): frame i shows from i x delay until the
// next, the last one until the end. The duration is fixed when the action is created. On a
// target that shows no frames it does nothing (logged).

#include "engine/actions/Action.h"
#include "engine/actions/Animation.h"

namespace engine {

class FrameTarget;

class Animate : public ActionInterval {
public:
    // Null (logged) when `animation` is null.
    static RefPtr<Animate> create(const RefPtr<Animation>& animation);

    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    void stop() override;
    [[nodiscard]] Animation* getAnimation() const { return animation_.get(); }

private:
    RefPtr<Animation> animation_;
    FrameTarget* frameTarget_ = nullptr;  // the target's frames, while running
    RefPtr<SpriteFrame> originalFrame_;   // kept when the animation restores it
    size_t shownFrame_ = 0;
    bool anyShown_ = false;

protected:
    friend struct RefFactory;
    explicit Animate(const RefPtr<Animation>& animation);
};

}  // namespace engine
