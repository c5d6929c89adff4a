#pragma once
// Interfaces of touch handlers. Targeted handlers are asked touch by touch and claim the
// ones they want; standard handlers receive the unclaimed touches as sets.

#include <vector>

namespace engine {

class Ref;
class Touch;

class TargetedTouchDelegate {
public:
    virtual ~TargetedTouchDelegate() = default;
    // The object the dispatcher keeps alive while the handler is registered.
    virtual Ref* touchOwner() = 0;
    // Returns true to claim the touch: the handler then receives its moves and its end.
    virtual bool onTouchBegan(Touch* touch) = 0;
    virtual void onTouchMoved(Touch* touch) {}
    virtual void onTouchEnded(Touch* touch) {}
    virtual void onTouchCancelled(Touch* touch) {}
};

class StandardTouchDelegate {
public:
    virtual ~StandardTouchDelegate() = default;
    virtual Ref* touchOwner() = 0;
    virtual void onTouchesBegan(const std::vector<Touch*>& touches) {}
    virtual void onTouchesMoved(const std::vector<Touch*>& touches) {}
    virtual void onTouchesEnded(const std::vector<Touch*>& touches) {}
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches) {}
};

class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual Ref* keypadOwner() = 0;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

}  // namespace engine
