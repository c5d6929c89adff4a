#include "engine/platform/AudioEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>

#include "PlatformTestUtil.h"
#include "engine/platform/NullAudioBackend.h"
#include "engine/platform/Settings.h"

using engine::AudioEngine;
using engine::AudioEvent;
using engine::AudioOp;
using engine::MusicState;
using engine::NullAudioBackend;
using engine::Settings;
using platformtest::LogCapture;
using platformtest::ScopedEnv;

namespace {

// A mono 16-bit PCM WAV file holding `seconds` of a 440 Hz tone.
void writeToneWav(const std::string& path, double seconds) {
    constexpr uint32_t kRate = 22050;
    const auto samples = static_cast<uint32_t>(seconds * kRate);
    const uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (uint32_t i = 0; i < samples; ++i) {
        u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / kRate))));
    }
}

// Resources point at a temporary folder holding the game's two menu sounds; the engine's
// backend is dropped afterwards so the next test starts from the settings again.
class AudioEngineTest : public ::testing::Test {
protected:
    AudioEngineTest() {
        Settings::instance().setResourcesDir(res.path());
        writeToneWav(res / "bg_music.mp3", 0.2);  // the name only has to resolve
        writeToneWav(res / "button_effect.mp3", 0.05);
    }
    ~AudioEngineTest() override {
        audio.useNullBackend();
        audio.setBackgroundMusicVolume(1.f);
        audio.setEffectsVolume(1.f);
        audio.useBackend(nullptr);
        Settings::instance().reset();
    }

    TempFolder res;
    AudioEngine& audio = AudioEngine::instance();
};

TEST_F(AudioEngineTest, MusicStateFollowsPreloadPlayPauseResumeStop) {
    NullAudioBackend& null = audio.useNullBackend();
    const std::string music = res / "bg_music.mp3";
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    audio.preloadBackgroundMusic("bg_music.mp3");
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("bg_music.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(null.musicState(), MusicState::Paused);
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic(true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // Resuming stopped music does not start it.
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    const auto& e = null.events();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].op, AudioOp::PreloadMusic);
    EXPECT_EQ(e[0].path, music);
    EXPECT_EQ(e[1].op, AudioOp::PlayMusic);
    EXPECT_EQ(e[1].path, music);
    EXPECT_TRUE(e[1].loop);
    EXPECT_EQ(e[2].op, AudioOp::PauseMusic);
    EXPECT_EQ(e[3].op, AudioOp::ResumeMusic);
    EXPECT_EQ(e[4].op, AudioOp::StopMusic);
    EXPECT_TRUE(e[4].releaseData);
    EXPECT_EQ(e[5].op, AudioOp::ResumeMusic);
}

TEST_F(AudioEngineTest, MusicThatEndsStopsUnlessItLoops) {
    NullAudioBackend& null = audio.useNullBackend();
    audio.playBackgroundMusic("song.mp3", false);
    null.finishMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("bg_music.mp3", true);
    null.finishMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // A name found nowhere reaches the backend unchanged.
    EXPECT_EQ(null.count(AudioOp::PlayMusic, "song.mp3"), 1u);
}

TEST_F(AudioEngineTest, EffectsAreRecordedWithIdsAndTheVolumeInForce) {
    NullAudioBackend& null = audio.useNullBackend();
    audio.preloadEffect("button_effect.mp3");
    audio.setEffectsVolume(0.8f);
    const unsigned once = audio.playEffect("button_effect.mp3");
    const unsigned looped = audio.playEffect("normal-slidertick.wav", true);
    EXPECT_NE(once, 0u);
    EXPECT_NE(looped, 0u);
    EXPECT_NE(once, looped);
    audio.stopEffect(looped);
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    audio.stopAllEffects();
    audio.unloadEffect("button_effect.mp3");

    const std::string click = res / "button_effect.mp3";
    EXPECT_EQ(null.count(AudioOp::PreloadEffect, click), 1u);
    EXPECT_EQ(null.count(AudioOp::UnloadEffect, click), 1u);
    const auto& e = null.events();
    ASSERT_EQ(e.size(), 9u);
    EXPECT_EQ(e[2].op, AudioOp::PlayEffect);
    EXPECT_EQ(e[2].path, click);
    EXPECT_FALSE(e[2].loop);
    EXPECT_FLOAT_EQ(e[2].volume, 0.8f);
    EXPECT_EQ(e[2].id, once);
    EXPECT_TRUE(e[3].loop);
    EXPECT_EQ(e[4].op, AudioOp::StopEffect);
    EXPECT_EQ(e[4].id, looped);
    EXPECT_EQ(e[5].op, AudioOp::PauseAllEffects);
    EXPECT_EQ(e[6].op, AudioOp::ResumeAllEffects);
    EXPECT_EQ(e[7].op, AudioOp::StopAllEffects);
}

TEST_F(AudioEngineTest, VolumesAreClampedAndHandedToANewBackend) {
    audio.useNullBackend();
    struct Case {
        float given;
        float kept;
    };
    for (const Case& c : {Case{0.7f, 0.7f}, Case{1.5f, 1.f}, Case{-0.2f, 0.f}, Case{NAN, 0.f}}) {
        audio.setBackgroundMusicVolume(c.given);
        audio.setEffectsVolume(c.given);
        EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), c.kept);
        EXPECT_FLOAT_EQ(audio.getEffectsVolume(), c.kept);
    }
    audio.setBackgroundMusicVolume(0.7f);
    audio.setEffectsVolume(0.8f);

    auto fresh = std::make_unique<NullAudioBackend>();
    NullAudioBackend* raw = fresh.get();
    audio.useBackend(std::move(fresh));
    ASSERT_EQ(audio.nullBackend(), raw);
    ASSERT_EQ(raw->events().size(), 2u);
    EXPECT_EQ(raw->events()[0].op, AudioOp::SetMusicVolume);
    EXPECT_FLOAT_EQ(raw->events()[0].volume, 0.7f);
    EXPECT_EQ(raw->events()[1].op, AudioOp::SetEffectsVolume);
    EXPECT_FLOAT_EQ(raw->events()[1].volume, 0.8f);
    audio.playBackgroundMusic("bg_music.mp3", true);
    EXPECT_FLOAT_EQ(raw->events().back().volume, 0.7f);
}

TEST_F(AudioEngineTest, NullSettingChoosesTheRecordingBackend) {
    Settings::instance().setAudioBackend(engine::AudioBackendKind::Null);
    EXPECT_STREQ(audio.backend().name(), "null");
    EXPECT_NE(audio.nullBackend(), nullptr);
}

TEST_F(AudioEngineTest, NoAudioDeviceFallsBackToNullWithALogLine) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    Settings::instance().setAudioBackend(engine::AudioBackendKind::Sdl);
    LogCapture log;
    EXPECT_STREQ(audio.backend().name(), "null");
    EXPECT_TRUE(log.contains("null backend"));
    audio.playBackgroundMusic("bg_music.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
}

// The real SDL2_mixer backend on SDL's dummy output device, which consumes sound in real time.
class SdlAudioTest : public AudioEngineTest {
protected:
    SdlAudioTest() { Settings::instance().setAudioBackend(engine::AudioBackendKind::Sdl); }
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
};

TEST_F(SdlAudioTest, PlaysPausesAndStopsWaveMusic) {
    writeToneWav(res / "long.wav", 5.0);
    ASSERT_STREQ(audio.backend().name(), "sdl");
    audio.playBackgroundMusic("long.wav", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.rewindBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic(true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // Released music loads again on the next play.
    audio.playBackgroundMusic("long.wav", false);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
}

TEST_F(SdlAudioTest, PlaysEffectsOnChannels) {
    ASSERT_STREQ(audio.backend().name(), "sdl");
    audio.preloadEffect("button_effect.mp3");
    const unsigned first = audio.playEffect("button_effect.mp3");
    const unsigned second = audio.playEffect("button_effect.mp3", true);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    audio.stopEffect(second);
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    audio.stopAllEffects();
    audio.unloadEffect("button_effect.mp3");
    // Unloaded effects load again on demand.
    EXPECT_NE(audio.playEffect("button_effect.mp3"), 0u);
}

TEST_F(SdlAudioTest, MissingOrUndecodableFilesAreLoggedAndPlayNothing) {
    ASSERT_STREQ(audio.backend().name(), "sdl");
    std::ofstream(res / "broken.wav") << "not a sound";
    LogCapture log;
    audio.playBackgroundMusic("absent.mp3", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_TRUE(log.contains("absent.mp3"));
    EXPECT_EQ(audio.playEffect("broken.wav"), 0u);
    EXPECT_TRUE(log.contains("broken.wav"));
}

TEST_F(SdlAudioTest, PlaysThePackagedMp3Music) {
    const std::string packaged = std::string(VONARO_DEFAULT_RESOURCES) + "/bg_music.mp3";
    if (!std::ifstream(packaged)) GTEST_SKIP() << "no packaged " << packaged;
    ASSERT_STREQ(audio.backend().name(), "sdl");
    audio.playBackgroundMusic(packaged, true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic(true);
}

}  // namespace
