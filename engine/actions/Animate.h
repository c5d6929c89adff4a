#pragma once
// Plays an Animation on a Sprite: frame i shows from i x delay until the next, the last one
// until the end. The duration is fixed when the action is created. On a target that is not
// a Sprite it does nothing (logged).

#include "engine/actions/Action.h"
#include "engine/actions/Animation.h"

namespace engine {

class Sprite;

class Animate : public ActionInterval {
public:
    // Null (logged) when `animation` is null.
    static RefPtr<Animate> create(const RefPtr<Animation>& animation);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    [[nodiscard]] Animation* getAnimation() const { return animation_.get(); }

private:
    RefPtr<Animation> animation_;
    Sprite* sprite_ = nullptr;            // the target as a Sprite, while running
    RefPtr<SpriteFrame> originalFrame_;   // kept when the animation restores it
    size_t shownFrame_ = 0;
    bool anyShown_ = false;

protected:
    friend struct RefFactory;
    explicit Animate(const RefPtr<Animation>& animation);
};

}  // namespace engine
