#pragma once
// The seam between AudioEngine and a sound library. Paths arrive already resolved; volumes
// are in [0, 1]. Implementations: SdlAudioBackend (SDL2_mixer) and NullAudioBackend
// (records every call, plays nothing) and
// ScriptedAudioBackend (a device clock of chosen latency, drift, jitter and stalls, for tests). Render thread only.

#include <optional>
#include <string>

namespace engine {

enum class MusicState { Stopped, Playing, Paused };

// Where the music is on its way to the listener, read at one moment: the seconds of music
// handed to the device so far, and how many of them are still queued (the mixer's buffer and
// the device's own latency), so the listener hears handed − queued.
struct MusicReading {
    double handedSeconds = 0;
    double queuedSeconds = 0;
    [[nodiscard]] double heardSeconds() const { return handedSeconds - queuedSeconds; }
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    [[nodiscard]] virtual const char* name() const = 0;

    virtual void preloadMusic(const std::string& path) = 0;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic(bool releaseData) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void rewindMusic() = 0;
    [[nodiscard]] virtual MusicState musicState() = 0;
    // Seconds into the current music, or a negative value when unknown.
    [[nodiscard]] virtual double musicPosition() = 0;
    // Where the playing music is on its way to the listener at `systemSeconds` (the engine's
    // steady clock); none when the backend cannot tell (the null backend) or nothing plays.
    [[nodiscard]] virtual std::optional<MusicReading> musicReading(double systemSeconds) = 0;
    virtual void setMusicVolume(float volume) = 0;

    virtual void preloadEffect(const std::string& path) = 0;
    // Returns an id for stopEffect, or 0 when the effect could not be started.
    virtual unsigned playEffect(const std::string& path, bool loop) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
};

}  // namespace engine
