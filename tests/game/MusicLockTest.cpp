// The play screen on the music: with a scripted audio device (output latency, drift, jitter)
// the song's time follows what the listener hears at every frame, also right after the game's
// thread stalled; what fell due during a stall happens in order, so a stalled game ends as an
// unstalled one; pause and resume keep the two together; the offset moves the notes.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "GameSceneFixture.h"
#include "app/GameHost.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/ScriptedAudioBackend.h"
#include "ground/AudioOffset.h"
#include "ground/MusicLock.h"
#include "replay/FrameStepClock.h"

namespace {

using engine::AudioDeviceScript;

// A minute of music, one note a second from 2 s, and misses that cost no health, so a game
// without touches runs to its end.
constexpr const char* kNoHealthLost = "100|100|5|0|0#0.9|0.7|0.5#0.9|0.7|0.5#0.9|0.7|0.5#2|100|10|5|60|";
constexpr const char* kSections = "2|58|56|56|1|0";
constexpr double kFrame = 1.0 / 60;
constexpr double kSteadyBound = 0.002;

class MusicLockTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        engine::AudioEngine::instance().setSystemClock([this] { return now_; });
    }
    void TearDown() override {
        engine::AudioEngine::instance().setSystemClock(nullptr);
        AudioOffset::setOverride(std::nullopt);
        GameSceneFixture::TearDown();
    }

    engine::ScriptedAudioBackend& useDevice(const AudioDeviceScript& script) {
        auto backend = std::make_unique<engine::ScriptedAudioBackend>(script, [this] { return now_; });
        engine::ScriptedAudioBackend& device = *backend;
        engine::AudioEngine::instance().useBackend(std::move(backend));
        device_ = &device;
        return device;
    }

    // One frame of the host `seconds` after the one before, as the window passes it.
    void hostFrame(double seconds) {
        now_ += seconds;
        GameHost::frame(hostClock_.step(seconds, MusicLock::instance().locked()));
    }

    // Enters the song with the window's sub-steps and runs host frames up to the start of the
    // play loop.
    GameScene* play() {
        engine::Director::getInstance()->setSubStepSeconds(GameHost::kSubStepSeconds);
        writeCacheFile("lock.dat", dataText(1, kSections, kNoHealthLost));
        GameApp::ChangeScene(SceneId::kGame, songRow("lock.dat"));
        hostFrame(kFrame);
        auto* screen = dynamic_cast<GameScene*>(runningLayer());
        for (int frame = 0; screen && frame < 10 * 60 && !screen->isPlaying(); ++frame) hostFrame(kFrame);
        EXPECT_TRUE(screen && screen->isPlaying());
        return screen;
    }

    // How far the song's time is from the music the listener hears, less the offset.
    double songError(const GameScene& screen) const {
        const double heard = device_->heardAt(now_).value_or(0.0);
        return static_cast<double>(screen.getSongTime()) - (heard - AudioOffset::current() / 1000.0);
    }

    double now_ = 5000;
    FrameStepClock hostClock_{0.25};
    engine::ScriptedAudioBackend* device_ = nullptr;
};

struct DeviceCase {
    const char* name;
    double latency;
    double drift;
    double jitter;
    int offsetMs;
};

// Every frame of the whole song, once the listener hears the music, within 2 ms.
TEST_F(MusicLockTest, TheSongTimeStaysOnTheMusicHeardAtEveryFrame) {
    const DeviceCase cases[] = {
        {"mixer buffer only", 0.0, 0.0, 0.0, 0},
        {"wireless headphones", 0.2, 0.0, 0.001, 0},
        {"device 0.5 % fast", 0.05, 0.005, 0.001, 0},
        {"device 0.5 % slow", 0.05, -0.005, 0.001, 0},
        {"offset later", 0.05, 0.002, 0.001, 150},
        {"offset earlier", 0.05, -0.002, 0.001, -300},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        AudioOffset::setOverride(c.offsetMs);
        AudioDeviceScript script;
        script.latencySeconds = c.latency;
        script.drift = c.drift;
        script.jitterSeconds = c.jitter;
        useDevice(script);
        GameScene* screen = play();
        ASSERT_NE(screen, nullptr);
        double worst = 0;
        int measured = 0;
        for (int frame = 0; frame < 70 * 60 && screen->isPlaying(); ++frame) {
            hostFrame(kFrame);
            // Until the listener hears the offset's worth of music the game waits for it.
            if (device_->heardAt(now_).value_or(0) < std::max(0, c.offsetMs) / 1000.0 + 0.1) continue;
            if (!screen->isPlaying()) break;
            worst = std::max(worst, std::abs(songError(*screen)));
            ++measured;
        }
        EXPECT_GT(measured, 55 * 60) << "the song was measured to its end";
        EXPECT_LT(worst, kSteadyBound);
        GameHost::shutdown();
    }
}

// The game's thread stops for a while; at the next frame the song is back on the music, and
// every note that fell due meanwhile was created and judged in order, so the game ends as the
// same game without the stall does (no touches: every note missed, none skipped).
TEST_F(MusicLockTest, AfterAStallTheGameIsBackOnTheMusicWithNothingSkipped) {
    AudioDeviceScript script;
    script.drift = 0.003;
    script.jitterSeconds = 0.001;
    std::optional<PlayResult> unstalled;
    for (double stall : {0.0, 0.3, 1.0, 3.0}) {
        SCOPED_TRACE(stall);
        useDevice(script);
        GameScene::clearLastResult();
        Replay::setRandomGeneratorState({0, 0, 0});  // the same placements in every game
        GameScene* screen = play();
        ASSERT_NE(screen, nullptr);
        for (int frame = 0; frame < 20 * 60; ++frame) hostFrame(kFrame);
        now_ += stall;
        hostFrame(kFrame);
        EXPECT_LT(std::abs(songError(*screen)), kSteadyBound) << "the first frame after the stall";
        for (int frame = 0; frame < 70 * 60 && !GameScene::lastResult(); ++frame) {
            hostFrame(kFrame);
            if (screen->isPlaying() && device_->heardAt(now_)) {
                EXPECT_LT(std::abs(songError(*screen)), kSteadyBound);
            }
        }
        ASSERT_TRUE(GameScene::lastResult());
        const PlayResult& result = *GameScene::lastResult();
        EXPECT_EQ(result.record.misses, result.notes) << "every note was judged as left alone";
        EXPECT_GT(result.notes, 30);
        if (!unstalled) {
            unstalled = result;
        } else {
            EXPECT_EQ(result.describe(), unstalled->describe());
        }
        GameHost::shutdown();
    }
}

// Pausing holds the music and the game together; after the resume the song goes on from where
// both stood, on the music.
TEST_F(MusicLockTest, PauseAndResumeKeepTheMusicAndTheGameTogether) {
    AudioDeviceScript script;
    script.latencySeconds = 0.1;
    useDevice(script);
    GameScene* screen = play();
    ASSERT_NE(screen, nullptr);
    for (int frame = 0; frame < 10 * 60; ++frame) hostFrame(kFrame);
    screen->pauseGame();
    const float pausedAt = screen->getSongTime();
    for (int frame = 0; frame < 5 * 60; ++frame) hostFrame(kFrame);
    EXPECT_FLOAT_EQ(screen->getSongTime(), pausedAt) << "the play loop waits while paused";
    screen->resumeGame();
    for (int frame = 0; frame < 3 * 60; ++frame) hostFrame(kFrame);
    EXPECT_LT(std::abs(songError(*screen)), kSteadyBound);
    EXPECT_NEAR(screen->getSongTime(), pausedAt + 3.0f, 0.05f);
}

}  // namespace
