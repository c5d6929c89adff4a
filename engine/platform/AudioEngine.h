#pragma once
// The sound service: background music and effects. Names are resolved through FileUtils;
// volumes are clamped to [0, 1] and kept here, so a newly installed backend gets them too.
// The backend is created on first use from Settings::audioBackend(): "sdl" falls back to the
// null backend (with a log line) when no audio device opens. The engine owns the backend.
// Render thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/AudioBackend.h"
#include "engine/platform/MusicClock.h"

namespace engine {

class NullAudioBackend;

class AudioEngine {
public:
    static AudioEngine& instance();

    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    // True while music plays; false when it is paused, stopped or has ended.
    [[nodiscard]] bool isBackgroundMusicPlaying();
    // Seconds into the current music, negative when unknown (null backend, nothing playing).
    [[nodiscard]] double getBackgroundMusicPosition();
    // Seconds of the current music the listener has heard (MusicClock over the backend's
    // readings, taken at this call): smooth, never going back, held while the music is
    // paused. None when nothing plays or the backend has no device clock (null backend).
    [[nodiscard]] std::optional<double> getMusicClock();
    // The system clock the music clock reads (seconds of the steady clock); tests set their
    // own, which a ScriptedAudioBackend shares. Null restores the steady clock.
    void setSystemClock(std::function<double()> clock);
    [[nodiscard]] double systemSeconds() const;
    void setBackgroundMusicVolume(float volume);
    [[nodiscard]] float getBackgroundMusicVolume() const { return musicVolume_; }

    void preloadEffect(const std::string& path);
    // Returns the id to stop this playing with, or 0 when it could not start.
    unsigned playEffect(const std::string& path, bool loop = false);
    void stopEffect(unsigned id);
    void unloadEffect(const std::string& path);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float volume);
    [[nodiscard]] float getEffectsVolume() const { return effectsVolume_; }

    // Replaces the backend (the old one is destroyed) and hands it the current volumes.
    // Null drops the backend: the next call creates one from the settings again.
    void useBackend(std::unique_ptr<AudioBackend> backend);
    // Installs a fresh null backend and returns it (owned by the engine) for tests to read.
    NullAudioBackend& useNullBackend();
    // The backend, created from the settings on first use.
    AudioBackend& backend();
    // The null backend in use, or null when another backend plays.
    [[nodiscard]] NullAudioBackend* nullBackend();

private:
    AudioEngine() = default;
    std::unique_ptr<AudioBackend> backend_;
    MusicClock musicClock_;
    std::function<double()> systemClock_;
    float musicVolume_ = 1.f;
    float effectsVolume_ = 1.f;
};

}  // namespace engine
