#include "engine/platform/AudioEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/NullAudioBackend.h"
#include "engine/platform/SdlAudioModule.h"
#include "engine/platform/Settings.h"

namespace engine {
namespace {

std::string resolve(const std::string& name) {
    return FileUtils::instance().fullPathForFilename(name);
}

float clampVolume(float volume) { return std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f); }

std::unique_ptr<AudioBackend> backendFromSettings() {
    if (Settings::instance().audioBackend() == AudioBackendKind::Sdl) {
        if (auto sdl = openSdlAudioModule()) return sdl;
        log("AudioEngine: no audio device; sound is off (null backend)");
    }
    return std::make_unique<NullAudioBackend>();
}

}  // namespace

AudioEngine& AudioEngine::instance() {
    static AudioEngine engine;
    return engine;
}

AudioBackend& AudioEngine::backend() {
    if (!backend_) useBackend(backendFromSettings());
    return *backend_;
}

void AudioEngine::useBackend(std::unique_ptr<AudioBackend> backend) {
    musicClock_.reset();
    backend_.reset();  // the old device closes before a new one may open
    if (!backend) return;
    backend_ = std::move(backend);
    backend_->setMusicVolume(musicVolume_);
    backend_->setEffectsVolume(effectsVolume_);
}

NullAudioBackend& AudioEngine::useNullBackend() {
    auto fresh = std::make_unique<NullAudioBackend>();
    NullAudioBackend& backend = *fresh;
    useBackend(std::move(fresh));
    backend.clearEvents();
    return backend;
}

NullAudioBackend* AudioEngine::nullBackend() {
    return dynamic_cast<NullAudioBackend*>(&backend());
}

void AudioEngine::preloadBackgroundMusic(const std::string& path) {
    backend().preloadMusic(resolve(path));
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    musicClock_.reset();
    backend().playMusic(resolve(path), loop);
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    musicClock_.reset();
    backend().stopMusic(releaseData);
}

void AudioEngine::pauseBackgroundMusic() {
    musicClock_.hold(systemSeconds());
    backend().pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    backend().resumeMusic();
    musicClock_.resume();
}

void AudioEngine::rewindBackgroundMusic() {
    musicClock_.reset();
    backend().rewindMusic();
}

bool AudioEngine::isBackgroundMusicPlaying() {
    return backend().musicState() == MusicState::Playing;
}

double AudioEngine::getBackgroundMusicPosition() { return backend().musicPosition(); }

std::optional<double> AudioEngine::getMusicClock() {
    const double now = systemSeconds();
    switch (backend().musicState()) {
        case MusicState::Stopped: musicClock_.reset(); return std::nullopt;
        case MusicState::Paused: musicClock_.hold(now); return musicClock_.at(now);
        case MusicState::Playing: break;
    }
    if (musicClock_.held()) musicClock_.resume();
    if (const auto reading = backend().musicReading(now)) musicClock_.addReading(now, reading->heardSeconds());
    return musicClock_.at(now);
}

void AudioEngine::setSystemClock(std::function<double()> clock) {
    systemClock_ = std::move(clock);
    musicClock_.reset();
}

double AudioEngine::systemSeconds() const {
    if (systemClock_) return systemClock_();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    backend().setMusicVolume(musicVolume_);
}

void AudioEngine::preloadEffect(const std::string& path) { backend().preloadEffect(resolve(path)); }

unsigned AudioEngine::playEffect(const std::string& path, bool loop) {
    return backend().playEffect(resolve(path), loop);
}

void AudioEngine::stopEffect(unsigned id) { backend().stopEffect(id); }

void AudioEngine::unloadEffect(const std::string& path) { backend().unloadEffect(resolve(path)); }

void AudioEngine::stopAllEffects() { backend().stopAllEffects(); }

void AudioEngine::pauseAllEffects() { backend().pauseAllEffects(); }

void AudioEngine::resumeAllEffects() { backend().resumeAllEffects(); }

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    backend().setEffectsVolume(effectsVolume_);
}

}  // namespace engine
