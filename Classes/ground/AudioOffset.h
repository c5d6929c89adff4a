#pragma once
// The player's audio offset: how much later than the game's clock the music reaches the
// player (a mixer's buffer, wireless headphones), in whole milliseconds. Positive: every note
// falls due that much later. Kept in the user data by PlayerSettings (the settings screen,
// the calibration and the result's timing page write it); a host's --offset overrides it for
// one run without storing it. Values are kept within ±kMaxMs. Render thread only.

#include <optional>

namespace AudioOffset {

// The user data's key: integer milliseconds.
constexpr const char* kKey = "audio_offset_ms";
// The offsets a player may keep, milliseconds either way: wireless headphones lag 150-250 ms.
constexpr int kMaxMs = 500;

// `ms` within ±kMaxMs.
[[nodiscard]] int clamp(long long ms);
// The stored offset, within ±kMaxMs (0 when none is stored).
[[nodiscard]] int stored();
// Stores `ms` (clamped) in the user data and writes it out.
void store(int ms);
// The offset in force: the override if set, else the stored one.
[[nodiscard]] int current();
// Sets or clears (none) the run's override.
void setOverride(std::optional<int> ms);

}  // namespace AudioOffset
