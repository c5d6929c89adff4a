#pragma once
// A window-sized node that can take touches and the Back key. Both are off until enabled.
// AllAtOnce (the default mode) registers a standard handler (sets of the touches nobody
// swallowed, priority 0); OneByOne registers a targeted handler at `getTouchPriority()`
// that swallows what it claims unless `setSwallowsTouches(false)`. The layer registers in
// onEnter, before its children enter, so children registered at the same priority are asked
// before it; it unregisters in onExit. While registered the dispatchers hold the layer.
// The default callbacks do nothing, and the default onTouchBegan claims nothing.

#include "engine/core/TouchDelegate.h"
#include "engine/nodes/Node.h"

namespace engine {

enum class TouchMode { AllAtOnce, OneByOne };

class Layer : public Node,
              public TargetedTouchDelegate,
              public StandardTouchDelegate,
              public KeypadDelegate {
public:
    static RefPtr<Layer> create();
    // Anchor (0.5, 0.5) with the (0, 0) corner placed by the position; content size = window.
    bool init() override;

    // Applied at once while the layer is running; otherwise at its next onEnter.
    void setTouchEnabled(bool enabled);
    [[nodiscard]] bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchMode(TouchMode mode);
    [[nodiscard]] TouchMode getTouchMode() const { return touchMode_; }
    // OneByOne only: lower numbers are asked first (menus use TouchDispatcher::kMenuPriority).
    void setTouchPriority(int priority);
    [[nodiscard]] int getTouchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool swallows);
    [[nodiscard]] bool isSwallowsTouches() const { return swallowsTouches_; }
    void setKeypadEnabled(bool enabled);
    [[nodiscard]] bool isKeypadEnabled() const { return keypadEnabled_; }

    // Registers with the touch dispatcher as the mode says. Subclasses that need another
    // registration (a fixed priority, say) override it; unregistering removes either kind.
    virtual void registerWithTouchDispatcher();

    void onEnter() override;
    void onExit() override;

    Ref* touchOwner() override { return this; }
    Ref* keypadOwner() override { return this; }
    bool onTouchBegan(Touch* touch) override { return false; }

private:
    void unregisterFromTouchDispatcher();
    // Drops and redoes the registration after a mode, priority or swallowing change.
    void refreshTouchRegistration();

    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
    bool swallowsTouches_ = true;
    TouchMode touchMode_ = TouchMode::AllAtOnce;
    int touchPriority_ = 0;

protected:
    friend struct RefFactory;
    Layer() = default;
};

}  // namespace engine
