#pragma once
// An audio backend that plays nothing and records every call, for tests and for machines
// without an audio device. It keeps the music state (playing / paused / stopped) the way a
// real player would, so AudioEngine::isBackgroundMusicPlaying answers correctly.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/platform/AudioBackend.h"

namespace engine {

enum class AudioOp {
    PreloadMusic, PlayMusic, StopMusic, PauseMusic, ResumeMusic, RewindMusic, SetMusicVolume,
    PreloadEffect, PlayEffect, StopEffect, UnloadEffect, StopAllEffects, PauseAllEffects,
    ResumeAllEffects, SetEffectsVolume
};

// One recorded call. Fields that the operation does not carry keep their defaults.
struct AudioEvent {
    AudioOp op = AudioOp::PlayMusic;
    std::string path;
    bool loop = false;
    float volume = 0.f;       // the volume set, or the volume in force when playing
    unsigned id = 0;          // the effect id returned by PlayEffect / given to StopEffect
    bool releaseData = false; // StopMusic
};

class NullAudioBackend : public AudioBackend {
public:
    [[nodiscard]] const char* name() const override { return "null"; }

    void preloadMusic(const std::string& path) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic(bool releaseData) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void rewindMusic() override;
    [[nodiscard]] MusicState musicState() override { return state_; }
    [[nodiscard]] double musicPosition() override { return -1.0; }
    // The null backend has no device clock: the game keeps its own steps.
    [[nodiscard]] std::optional<MusicReading> musicReading(double) override { return std::nullopt; }
    void setMusicVolume(float volume) override;

    void preloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop) override;
    void stopEffect(unsigned id) override;
    void unloadEffect(const std::string& path) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

    [[nodiscard]] const std::vector<AudioEvent>& events() const { return events_; }
    void clearEvents() { events_.clear(); }
    [[nodiscard]] std::size_t count(AudioOp op) const;
    [[nodiscard]] std::size_t count(AudioOp op, const std::string& path) const;
    // The music last given to playMusic ("" after a stop).
    [[nodiscard]] const std::string& musicPath() const { return musicPath_; }
    // Acts as if the current music reached its end: a non-looping one stops.
    void finishMusic();

private:
    void record(AudioOp op, const std::string& path = {}, bool loop = false, float volume = 0.f,
                unsigned id = 0, bool releaseData = false);

    std::vector<AudioEvent> events_;
    MusicState state_ = MusicState::Stopped;
    std::string musicPath_;
    bool musicLoops_ = false;
    float musicVolume_ = 1.f;
    float effectsVolume_ = 1.f;
    unsigned nextEffectId_ = 1;
};

}  // namespace engine
