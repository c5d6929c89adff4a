/*
 * Applies the player's settings to the audio engine and the host window, and keeps them in the
 * user defaults. At launch the values flow from the store, or from the run's own choices, to the
 * engine and the host. Afterwards the getters for volumes, full screen and keys read the live
 * value there, while the offset is read from the store through AudioOffset.
 */
#include "screens/PlayerSettings.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/HostSettings.h"
#include "engine/platform/UserDefault.h"
#include "ground/GameApp.h"

namespace {

engine::UserDefault& store() { return engine::UserDefault::instance(); }
engine::HostSettings& host() { return engine::HostSettings::instance(); }

float clampVolume(float volume) { return std::clamp(volume, 0.f, 1.f); }

}  // namespace

namespace PlayerSettings {

const std::vector<std::string>& keyChoices() {
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const std::vector<std::string> choices = {"Z,X", "X,C", "A,S", "D,F", "K,L", "Left Shift,Space"};
    return choices;
}

void applyAtLaunch() {
    const engine::HostSettings::RunChoices& run = host().runChoices();
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    // The run's choice wins, then the kept value, then the default. Nothing in this function
    // writes to the store, so a choice for one run leaves the kept value as it was.
    audio.setEffectsVolume(run.effectsVolume.value_or(store().getFloatForKey(kEffectsVolumeKey, GameApp::kEffectsVolume)));
    audio.setBackgroundMusicVolume(
        run.musicVolume.value_or(store().getFloatForKey(kMusicVolumeKey, GameApp::kMusicVolume)));
    host().setFullScreen(run.fullScreen.value_or(store().getBoolForKey(kFullScreenKey, false)));
    const std::string keys = run.keys.value_or(store().getStringForKey(kKeysKey, engine::HostSettings::kDefaultKeys));
    if (!host().setKeys(keys)) engine::logWarning("PlayerSettings: the host refused the kept keys \"%s\"", keys.c_str());
    const int keptOffset = store().getIntegerForKey(kOffsetKey, 0);
    // offsetMs() gives the clamped value, so a difference means the kept number is out of range.
    // It is only logged; the store keeps it until setOffsetMs is called.
    if (keptOffset != offsetMs())
        engine::logWarning("PlayerSettings: the kept %s %d is past ±%d; %d is used", kOffsetKey, keptOffset, kMaxOffsetMs,
                           offsetMs());
}

float musicVolume() { return engine::AudioEngine::instance().getBackgroundMusicVolume(); }

void setMusicVolume(float volume) {
    engine::AudioEngine::instance().setBackgroundMusicVolume(clampVolume(volume));
    // Reads the volume back from the engine, so what is kept is what the engine reports: a request
    // for 1.4 reaches it as 1.
    store().setFloatForKey(kMusicVolumeKey, musicVolume());
}

float effectsVolume() { return engine::AudioEngine::instance().getEffectsVolume(); }

void setEffectsVolume(float volume) {
    engine::AudioEngine::instance().setEffectsVolume(clampVolume(volume));
    store().setFloatForKey(kEffectsVolumeKey, effectsVolume());
}

int offsetMs() { return AudioOffset::stored(); }

void setOffsetMs(int offset) { store().setIntegerForKey(kOffsetKey, std::clamp(offset, -kMaxOffsetMs, kMaxOffsetMs)); }

bool fullScreen() { return host().fullScreen(); }

void setFullScreen(bool on) {
    host().setFullScreen(on);
    store().setBoolForKey(kFullScreenKey, on);
}

std::string keys() { return host().keys(); }

bool setKeys(const std::string& keys) {
    // The host decides first, so a refused pair never reaches the store and the earlier one stays
    // kept.
    if (!host().setKeys(keys)) return false;
    store().setStringForKey(kKeysKey, keys);
    return true;
}

}  // namespace PlayerSettings
