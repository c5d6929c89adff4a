#pragma once
// Keys as extra fingers: each of a few keys, while held, is a touch of its own at the mouse
// cursor. Pressing the key begins the touch where the cursor is, moving the mouse moves
// every held key's touch, releasing the key ends it; so a slider or a spinner can be played
// with a key held while the mouse aims. Owns only the held state; touches go out through
// the sink given at construction.

#include <SDL.h>

#include <array>
#include <functional>

#include "engine/core/TouchDispatcher.h"

class KeyFingers {
public:
    static constexpr size_t kKeyCount = 2;
    // Touch ids of the keys, in the order of `keys`: kFirstTouchId, kFirstTouchId + 1.
    static constexpr int kFirstTouchId = 1;

    using Keys = std::array<SDL_Scancode, kKeyCount>;
    using Sink = std::function<void(engine::TouchPhase, int id, engine::Vec2 view)>;

    KeyFingers(const Keys& keys, Sink sink) : keys_(keys), sink_(std::move(sink)) {}

    // A key going down or up at the cursor (window pixels); false when it is none of the keys.
    bool press(SDL_Scancode key, engine::Vec2 cursor);
    bool release(SDL_Scancode key, engine::Vec2 cursor);
    // The cursor moved: every held key's touch moves with it.
    void move(engine::Vec2 cursor);
    // Ends every held key's touch as cancelled (the window lost the keyboard).
    void cancelAll();
    // Other keys from now on; held keys' touches are cancelled first.
    void setKeys(const Keys& keys);

private:
    int slotOf(SDL_Scancode key) const;

    Keys keys_;
    Sink sink_;
    std::array<bool, kKeyCount> held_{};
    engine::Vec2 cursor_;
};
