#pragma once
// The settings the player keeps in the user defaults: music and effects volume, the audio
// offset, full screen and the two desktop keys. Each setter applies the value at once
// (volumes through the AudioEngine, full screen and keys through the host's HostSettings) and
// keeps it; the launch applies the kept values, or the command line's choices for the run,
// which win and are not kept. Render thread only.

#include <string>
#include <vector>

#include "ground/AudioOffset.h"

namespace PlayerSettings {

constexpr const char* kMusicVolumeKey = "music_volume";
constexpr const char* kEffectsVolumeKey = "effects_volume";
// Integer milliseconds; positive: the music reaches the player later, so every note falls
// due that much later. The play screen reads it (AudioOffset).
constexpr const char* kOffsetKey = AudioOffset::kKey;
constexpr const char* kFullScreenKey = "full_screen";
constexpr const char* kKeysKey = "desktop_keys";

constexpr int kMaxOffsetMs = AudioOffset::kMaxMs;

// The key pairs the settings screen offers, in its order; the first is the hosts' default.
const std::vector<std::string>& keyChoices();

// Applies volumes, full screen and keys: the run's command-line choice, else the kept value,
// else the default (GameApp's volumes, windowed, the first key pair). A kept pair of keys the host refuses is logged and the host's keys stay.
void applyAtLaunch();

[[nodiscard]] float musicVolume();
// Clamped to [0, 1], applied and kept.
void setMusicVolume(float volume);
[[nodiscard]] float effectsVolume();
void setEffectsVolume(float volume);

// The kept offset, clamped to ±kMaxOffsetMs.
[[nodiscard]] int offsetMs();
// Clamped to ±kMaxOffsetMs and kept.
void setOffsetMs(int offset);

[[nodiscard]] bool fullScreen();
void setFullScreen(bool on);

// The host's keys now ("Z,X").
[[nodiscard]] std::string keys();
// Applied and kept; false, changing nothing, when the host refuses them.
bool setKeys(const std::string& keys);

}  // namespace PlayerSettings
