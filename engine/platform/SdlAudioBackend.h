#pragma once
// The SDL2_mixer backend: music (mp3, wav, ...) streamed from its file, looped or once;
// effects decoded into memory once and played on mixer channels. Owns every loaded music and
// effect and the audio device; the device is closed when the backend is destroyed.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/AudioBackend.h"

namespace engine {

class SdlAudioBackend : public AudioBackend {
public:
    static constexpr int kChannels = 32;

    // Opens the audio device; null (logged) when none opens.
    static std::unique_ptr<SdlAudioBackend> open();
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    [[nodiscard]] const char* name() const override { return "sdl"; }

    void preloadMusic(const std::string& path) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic(bool releaseData) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void rewindMusic() override;
    [[nodiscard]] MusicState musicState() override;
    [[nodiscard]] double musicPosition() override;
    // The music's decoded position less the two buffers in flight (the one being filled is
    // heard after the one playing), from the mixer callback's time on the steady clock.
    [[nodiscard]] std::optional<MusicReading> musicReading(double systemSeconds) override;
    void setMusicVolume(float volume) override;

    void preloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop) override;
    void stopEffect(unsigned id) override;
    void unloadEffect(const std::string& path) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

private:
    struct Loaded;
    SdlAudioBackend();

    std::unique_ptr<Loaded> loaded_;
    std::string currentMusic_;
    std::vector<unsigned> channelEffectIds_;
    unsigned nextEffectId_ = 1;
    float effectsVolume_ = 1.f;
    double bufferSeconds_ = 0;
};

}  // namespace engine
