#pragma once
// The player's audio offset: how much later than the game's clock the music reaches the
// player (a mixer's buffer, wireless headphones), in whole milliseconds. Positive: every note
// falls due that much later. Kept in the user data by PlayerSettings (the settings screen,
// the calibration and the result's timing page write it); a host's --offset overrides it for
// one run without storing it. Values are kept within ±kMaxMs. Render thread only.

#include <optional>

#include "screens/PlayerSettings.h"

namespace AudioOffset {

constexpr const char* kKey = PlayerSettings::kOffsetKey;
constexpr int kMaxMs = PlayerSettings::kMaxOffsetMs;

// `ms` within ±kMaxMs.
[[nodiscard]] int clamp(long long ms);
// The stored offset (0 when none is stored).
[[nodiscard]] int stored();
// Stores `ms` (clamped) in the user data and writes it out.
void store(int ms);
// The offset in force: the override if set, else the stored one.
[[nodiscard]] int current();
// Sets or clears (none) the run's override.
void setOverride(std::optional<int> ms);

}  // namespace AudioOffset
