#include "engine/platform/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kChunkBytes = 1024;
// Closes the warnings of a machine without a sound device, which follow the sound library's
// own lines.
constexpr const char* kNoSoundHint = "; the game runs without sound (--audio null: no sound and no warning)";

// Checked before the mixer opens a file, for a clear log line.
bool exists(const std::string& path, const char* kind) {
    if (FileUtils::instance().isFileExist(path)) return true;
    logWarning("AudioEngine: cannot load %s '%s': no such file", kind, path.c_str());
    return false;
}

int mixerVolume(float volume) {
    return static_cast<int>(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME + 0.5f);
}

// The steady clock's time of the last mixer callback, written by the audio thread.
std::atomic<double> lastCallbackSeconds{-1.0};

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void noteCallback(void*, Uint8*, int) { lastCallbackSeconds.store(steadySeconds()); }

}  // namespace

// Music and effects loaded so far, by resolved path.
struct SdlAudioBackend::Loaded {
    std::map<std::string, Mix_Music*> music;
    std::map<std::string, Mix_Chunk*> effects;

    Mix_Music* musicFor(const std::string& path) {
        if (auto it = music.find(path); it != music.end()) return it->second;
        if (!exists(path, "music")) return nullptr;
        Mix_Music* loadedMusic = Mix_LoadMUS(path.c_str());
        if (loadedMusic == nullptr) {
            logWarning("AudioEngine: cannot load music '%s': %s", path.c_str(), Mix_GetError());
            return nullptr;
        }
        music[path] = loadedMusic;
        return loadedMusic;
    }

    Mix_Chunk* effectFor(const std::string& path) {
        if (auto it = effects.find(path); it != effects.end()) return it->second;
        if (!exists(path, "effect")) return nullptr;
        // The file is closed here: Mix_LoadWAV leaks its reader when decoding fails.
        SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
        Mix_Chunk* chunk = file != nullptr ? Mix_LoadWAV_RW(file, 0) : nullptr;
        if (file != nullptr) SDL_RWclose(file);
        if (chunk == nullptr) {
            logWarning("AudioEngine: cannot load effect '%s': %s", path.c_str(), Mix_GetError());
            return nullptr;
        }
        effects[path] = chunk;
        return chunk;
    }
};

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logWarning("AudioEngine: SDL audio unavailable: %s%s", SDL_GetError(), kNoSoundHint);
        return nullptr;
    }
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
        logWarning("AudioEngine: mp3 decoding unavailable: %s", Mix_GetError());
    }
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kChunkBytes) != 0) {
        logWarning("AudioEngine: cannot open an audio device: %s%s", Mix_GetError(), kNoSoundHint);
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    int frequency = kFrequency;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    lastCallbackSeconds.store(-1.0);
    Mix_SetPostMix(noteCallback, nullptr);
    auto backend = std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend());
    backend->bufferSeconds_ = static_cast<double>(kChunkBytes) / std::max(frequency, 1);
    return backend;
}

SdlAudioBackend::SdlAudioBackend()
    : loaded_(std::make_unique<Loaded>()), channelEffectIds_(kChannels, 0) {}

SdlAudioBackend::~SdlAudioBackend() {
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [path, music] : loaded_->music) Mix_FreeMusic(music);
    for (auto& [path, chunk] : loaded_->effects) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::preloadMusic(const std::string& path) { loaded_->musicFor(path); }

void SdlAudioBackend::playMusic(const std::string& path, bool loop) {
    Mix_Music* music = loaded_->musicFor(path);
    if (music == nullptr) return;
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        logWarning("AudioEngine: cannot play music '%s': %s", path.c_str(), Mix_GetError());
        return;
    }
    currentMusic_ = path;
}

void SdlAudioBackend::stopMusic(bool releaseData) {
    Mix_HaltMusic();
    if (releaseData) {
        if (auto it = loaded_->music.find(currentMusic_); it != loaded_->music.end()) {
            Mix_FreeMusic(it->second);
            loaded_->music.erase(it);
        }
    }
    currentMusic_.clear();
}

void SdlAudioBackend::pauseMusic() { Mix_PauseMusic(); }

void SdlAudioBackend::resumeMusic() { Mix_ResumeMusic(); }

void SdlAudioBackend::rewindMusic() { Mix_RewindMusic(); }

MusicState SdlAudioBackend::musicState() {
    if (Mix_PlayingMusic() == 0) return MusicState::Stopped;
    return Mix_PausedMusic() != 0 ? MusicState::Paused : MusicState::Playing;
}

double SdlAudioBackend::musicPosition() {
    const auto it = loaded_->music.find(currentMusic_);
    if (it == loaded_->music.end() || Mix_PlayingMusic() == 0) return -1.0;
    return Mix_GetMusicPosition(it->second);
}

std::optional<MusicReading> SdlAudioBackend::musicReading(double) {
    if (musicState() != MusicState::Playing) return std::nullopt;
    // The position and the callback time are read together: a callback between the two
    // reads makes the pair inconsistent, so it is read again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const double callback = lastCallbackSeconds.load();
        const double handed = musicPosition();
        if (callback < 0 || handed < 0) return std::nullopt;
        if (lastCallbackSeconds.load() != callback) continue;
        MusicReading reading;
        reading.handedSeconds = handed;
        // The buffer just filled plays after the one the device is playing now; SDL does not
        // report the device's own latency, which the player's offset allows for.
        reading.queuedSeconds = bufferSeconds_ + std::max(0.0, bufferSeconds_ - (steadySeconds() - callback));
        return reading;
    }
    return std::nullopt;
}

void SdlAudioBackend::setMusicVolume(float volume) { Mix_VolumeMusic(mixerVolume(volume)); }

void SdlAudioBackend::preloadEffect(const std::string& path) { loaded_->effectFor(path); }

unsigned SdlAudioBackend::playEffect(const std::string& path, bool loop) {
    Mix_Chunk* chunk = loaded_->effectFor(path);
    if (chunk == nullptr) return 0;
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) {
        logWarning("AudioEngine: cannot play effect '%s': %s", path.c_str(), Mix_GetError());
        return 0;
    }
    Mix_Volume(channel, mixerVolume(effectsVolume_));
    const unsigned id = nextEffectId_++;
    channelEffectIds_[static_cast<size_t>(channel)] = id;
    return id;
}

void SdlAudioBackend::stopEffect(unsigned id) {
    if (id == 0) return;
    for (int channel = 0; channel < kChannels; ++channel) {
        if (channelEffectIds_[static_cast<size_t>(channel)] == id) {
            Mix_HaltChannel(channel);
            channelEffectIds_[static_cast<size_t>(channel)] = 0;
        }
    }
}

void SdlAudioBackend::unloadEffect(const std::string& path) {
    const auto it = loaded_->effects.find(path);
    if (it == loaded_->effects.end()) return;
    for (int channel = 0; channel < kChannels; ++channel) {
        if (Mix_GetChunk(channel) == it->second) Mix_HaltChannel(channel);
    }
    Mix_FreeChunk(it->second);
    loaded_->effects.erase(it);
}

void SdlAudioBackend::stopAllEffects() { Mix_HaltChannel(-1); }

void SdlAudioBackend::pauseAllEffects() { Mix_Pause(-1); }

void SdlAudioBackend::resumeAllEffects() { Mix_Resume(-1); }

void SdlAudioBackend::setEffectsVolume(float volume) {
    effectsVolume_ = volume;
    Mix_Volume(-1, mixerVolume(volume));
}

}  // namespace engine

// The module's entry point (see SdlAudioModule.h); the caller owns the backend.
extern "C" __attribute__((visibility("default"))) engine::AudioBackend* vonaroOpenSdlAudioBackend() {
    return engine::SdlAudioBackend::open().release();
}
