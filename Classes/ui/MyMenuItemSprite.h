#pragma once
// The game's standard button: a menu item whose pressed look is the same picture enlarged by
// 20 % about the same centre, optionally with a content picture centred on it, scaled by an
// overall ratio. A holder of two factories; the callback receives the item as sender and the
// caller sets the tag that tells its buttons apart. The target is not held (it owns the
// button through the tree).

#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/nodes/MenuItem.h"

class MyMenuItemSprite {
public:
    MyMenuItemSprite() = delete;

    static constexpr float kPressedScale = 1.2f;
    // The ratio of nearly every button of the game.
    static constexpr float kStandardRatio = 0.83f;

    using Callback = engine::MenuItem::Callback;

    // The plain button; null (logged) when the picture is missing.
    static engine::RefPtr<engine::MenuItemSprite> create(const std::string& picture, float ratio, Callback callback);
    // The button with `content` centred on it, shifted left by `offset`, in both states.
    // Null when the button's picture is missing; a missing content picture leaves it plain.
    static engine::RefPtr<engine::MenuItemSprite> create(const std::string& picture, const std::string& content,
                                                         float ratio, Callback callback, float offset);

    // Target and selector forms: `(target->*selector)(sender)`.
    template <class T>
    static engine::RefPtr<engine::MenuItemSprite> create(const std::string& picture, float ratio, T* target,
                                                         void (T::*selector)(engine::Ref*)) {
        return create(picture, ratio, bind(target, selector));
    }
    template <class T>
    static engine::RefPtr<engine::MenuItemSprite> create(const std::string& picture, const std::string& content,
                                                         float ratio, T* target, void (T::*selector)(engine::Ref*),
                                                         float offset) {
        return create(picture, content, ratio, bind(target, selector), offset);
    }

private:
    template <class T>
    static Callback bind(T* target, void (T::*selector)(engine::Ref*)) {
        return [target, selector](engine::Ref* sender) { (target->*selector)(sender); };
    }
};
