/*
 * Schedules its own update on creation, so the callback runs inside each frame until disarm
 * empties it.
 */
#include "replay/ReplayFinger.h"

engine::RefPtr<ReplayFinger> ReplayFinger::create(std::function<void()> onFrame) {
    auto finger = engine::makeRef<ReplayFinger>();
    finger->onFrame_ = std::move(onFrame);
    finger->scheduleUpdate();
    return finger;
}

void ReplayFinger::update(float) {
    if (onFrame_) onFrame_();
}
