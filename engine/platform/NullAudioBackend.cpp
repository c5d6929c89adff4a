#include "engine/platform/NullAudioBackend.h"

#include <algorithm>

namespace engine {

void NullAudioBackend::record(AudioOp op, const std::string& path, bool loop, float volume,
                              unsigned id, bool releaseData) {
    events_.push_back(AudioEvent{op, path, loop, volume, id, releaseData});
}

void NullAudioBackend::preloadMusic(const std::string& path) {
    record(AudioOp::PreloadMusic, path);
}

void NullAudioBackend::playMusic(const std::string& path, bool loop) {
    record(AudioOp::PlayMusic, path, loop, musicVolume_);
    state_ = MusicState::Playing;
    musicPath_ = path;
    musicLoops_ = loop;
}

void NullAudioBackend::stopMusic(bool releaseData) {
    record(AudioOp::StopMusic, musicPath_, false, 0.f, 0, releaseData);
    state_ = MusicState::Stopped;
    musicPath_.clear();
}

void NullAudioBackend::pauseMusic() {
    record(AudioOp::PauseMusic, musicPath_);
    if (state_ == MusicState::Playing) state_ = MusicState::Paused;
}

void NullAudioBackend::resumeMusic() {
    record(AudioOp::ResumeMusic, musicPath_);
    if (state_ == MusicState::Paused) state_ = MusicState::Playing;
}

void NullAudioBackend::rewindMusic() { record(AudioOp::RewindMusic, musicPath_); }

void NullAudioBackend::setMusicVolume(float volume) {
    record(AudioOp::SetMusicVolume, {}, false, volume);
    musicVolume_ = volume;
}

void NullAudioBackend::preloadEffect(const std::string& path) {
    record(AudioOp::PreloadEffect, path);
}

unsigned NullAudioBackend::playEffect(const std::string& path, bool loop) {
    const unsigned id = nextEffectId_++;
    record(AudioOp::PlayEffect, path, loop, effectsVolume_, id);
    return id;
}

void NullAudioBackend::stopEffect(unsigned id) { record(AudioOp::StopEffect, {}, false, 0.f, id); }

void NullAudioBackend::unloadEffect(const std::string& path) {
    record(AudioOp::UnloadEffect, path);
}

void NullAudioBackend::stopAllEffects() { record(AudioOp::StopAllEffects); }

void NullAudioBackend::pauseAllEffects() { record(AudioOp::PauseAllEffects); }

void NullAudioBackend::resumeAllEffects() { record(AudioOp::ResumeAllEffects); }

void NullAudioBackend::setEffectsVolume(float volume) {
    record(AudioOp::SetEffectsVolume, {}, false, volume);
    effectsVolume_ = volume;
}

std::size_t NullAudioBackend::count(AudioOp op) const {
    return static_cast<std::size_t>(std::count_if(
        events_.begin(), events_.end(), [op](const AudioEvent& e) { return e.op == op; }));
}

std::size_t NullAudioBackend::count(AudioOp op, const std::string& path) const {
    return static_cast<std::size_t>(
        std::count_if(events_.begin(), events_.end(),
                      [&](const AudioEvent& e) { return e.op == op && e.path == path; }));
}

void NullAudioBackend::finishMusic() {
    if (state_ != MusicState::Stopped && !musicLoops_) {
        state_ = MusicState::Stopped;
        musicPath_.clear();
    }
}

}  // namespace engine
