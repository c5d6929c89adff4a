#include "KeyFingers.h"

int KeyFingers::slotOf(SDL_Scancode key) const {
    for (size_t i = 0; i < kKeyCount; ++i)
        if (keys_[i] == key) return static_cast<int>(i);
    return -1;
}

bool KeyFingers::press(SDL_Scancode key, engine::Vec2 cursor) {
    const int slot = slotOf(key);
    if (slot < 0) return false;
    bool& held = held_[static_cast<size_t>(slot)];
    if (held) return true;  // key repeat
    held = true;
    cursor_ = cursor;
    sink_(engine::TouchPhase::Began, kFirstTouchId + slot, cursor);
    return true;
}

bool KeyFingers::release(SDL_Scancode key, engine::Vec2 cursor) {
    const int slot = slotOf(key);
    if (slot < 0) return false;
    bool& held = held_[static_cast<size_t>(slot)];
    if (!held) return true;
    held = false;
    cursor_ = cursor;
    sink_(engine::TouchPhase::Ended, kFirstTouchId + slot, cursor);
    return true;
}

void KeyFingers::move(engine::Vec2 cursor) {
    cursor_ = cursor;
    for (size_t i = 0; i < kKeyCount; ++i)
        if (held_[i]) sink_(engine::TouchPhase::Moved, kFirstTouchId + static_cast<int>(i), cursor);
}

void KeyFingers::setKeys(const Keys& keys) {
    cancelAll();
    keys_ = keys;
}

void KeyFingers::cancelAll() {
    for (size_t i = 0; i < kKeyCount; ++i) {
        if (!held_[i]) continue;
        held_[i] = false;
        sink_(engine::TouchPhase::Cancelled, kFirstTouchId + static_cast<int>(i), cursor_);
    }
}
