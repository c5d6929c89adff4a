#pragma once
// The base of every sprite that handles touches itself: while on screen it is registered with
// the touch dispatcher as a targeted handler of priority 0 that swallows what it claims (the
// dispatcher holds it meanwhile); it unregisters when it leaves. Among such handlers the one
// registered last is asked first. By default it claims nothing: subclasses supply handlers.

#include "engine/core/TouchDelegate.h"
#include "engine/nodes/Sprite.h"

class MyTouchableSprite : public engine::Sprite, public engine::TargetedTouchDelegate {
public:
    static constexpr int kTouchPriority = 0;

    void onEnter() override;
    void onExit() override;

    engine::Ref* touchOwner() override { return this; }
    bool onTouchBegan(engine::Touch* touch) override { return false; }

protected:
    // True when this sprite and every ancestor are visible.
    [[nodiscard]] bool isVisibleUpTheTree() const;

protected:
    friend struct engine::RefFactory;
    MyTouchableSprite() = default;
};
