#pragma once
// A picture button that sinks 15 points while pressed and calls its callback (with itself as
// sender) when released on its picture. It records its resting height at its first press and
// always returns to it, even when pressed again while still rising. A hidden button (or one
// under a hidden parent) takes no touches.

#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "ui/MyTouchableSprite.h"

class DropSprite : public MyTouchableSprite {
public:
    using Callback = std::function<void(engine::Ref* sender)>;

    static constexpr float kSink = 15.f;
    static constexpr float kSinkSeconds = 0.1f;
    static constexpr float kLiftSeconds = 0.05f;
    // restY until the first press.
    static constexpr float kRestUnset = -1.1f;

    // A button of `picture`; null (logged) when the picture cannot be loaded.
    static engine::RefPtr<DropSprite> create(const std::string& picture, Callback callback);
    // Target and selector form: `(target->*selector)(sender)`; the target is not held.
    template <class T>
    static engine::RefPtr<DropSprite> create(const std::string& picture, T* target,
                                             void (T::*selector)(engine::Ref*)) {
        return create(picture, [target, selector](engine::Ref* sender) { (target->*selector)(sender); });
    }

    // The picture's box centred on the anchor: (-w/2, -h/2, w, h).
    [[nodiscard]] engine::Rect rect() const;
    // The touch, in the button's coordinates, lies in rect().
    [[nodiscard]] bool containsPoint(const engine::Touch* touch) const;
    void clickCallback();
    [[nodiscard]] float getRestY() const { return restY; }

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    // Lifts back without calling.
    void onTouchCancelled(engine::Touch* touch) override;

private:
    void liftBack();

    Callback callback;
    float restY = kRestUnset;

protected:
    friend struct engine::RefFactory;
    DropSprite() = default;
};
