/*
 * Decides which offset applies by asking an in-memory override first and the user data second,
 * both limited when they are set.
 */
#include "ground/AudioOffset.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"

namespace AudioOffset {
namespace {

std::optional<int>& overrideSlot() {
    static std::optional<int> slot;
    return slot;
}

}  // namespace

int clamp(long long ms) {
    const long long kept = std::clamp<long long>(ms, -kMaxMs, kMaxMs);
    if (kept != ms) engine::logWarning("AudioOffset: %lld ms is beyond ±%d ms; %lld ms is used", ms, kMaxMs, kept);
    return static_cast<int>(kept);
}

// Limits again without the warning clamp gives, so a value of 900 found in the user data reads as
// 500 at each call without filling the log.
int stored() { return std::clamp(engine::UserDefault::instance().getIntegerForKey(kKey, 0), -kMaxMs, kMaxMs); }

void store(int ms) {
    engine::UserDefault& data = engine::UserDefault::instance();
    data.setIntegerForKey(kKey, clamp(ms));
    data.flush();
}

int current() { return overrideSlot() ? *overrideSlot() : stored(); }

void setOverride(std::optional<int> ms) {
    overrideSlot() = ms ? std::optional<int>(clamp(*ms)) : std::nullopt;
}

}  // namespace AudioOffset
