// The calibration and settings screens through the game: taps at chosen times give the
// proposed offset, the keep button writes "audio_offset_ms" and returns, Back returns
// without writing, the beat plays as music; each setting applies at once, through the
// AudioEngine or the host's window, is kept, and comes back at the next launch, where the
// command line's choices for a run win without being kept.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameHost.h"
#include "app/StateDump.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HostSettings.h"
#include "engine/platform/UserDefault.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "screens/CalibrationScene.h"
#include "screens/MainMenuScene.h"
#include "screens/PlayerSettings.h"
#include "screens/SettingsScene.h"
#include "support/GameTestFixture.h"

using engine::AudioOp;
using engine::Vec2;

namespace {

constexpr int kFramesPerBeat = 30;  // 0.5 s at 1/60 s
constexpr Vec2 kTapPoint{300, 300};
constexpr Vec2 kKeepButton{400, 45};
constexpr Vec2 kBackButton{760, 440};
// The settings rows' buttons: step down at x 390, step up at x 610, row r at y 360 - 66 r.
constexpr float kDownX = 390, kUpX = 610, kCalibrateX = 720;
float rowY(SettingsScene::Row row) { return 360.f - 66.f * static_cast<float>(row); }

// A host window that records what the game asks of it and refuses the keys it is told to.
class RecordingWindow : public engine::HostWindow {
public:
    void applyFullScreen(bool on) override { fullScreen.push_back(on); }
    // A refused pair returns false before it is recorded, so `keys` holds just the pairs the
    // window accepted and `keys.back()` is the one in force.
    bool applyKeys(const std::string& asked) override {
        if (asked == refused) return false;
        keys.push_back(asked);
        return true;
    }
    std::vector<bool> fullScreen;
    std::vector<std::string> keys;
    std::string refused;
};

}  // namespace

// Each test launches the game, changes to the screen it wants and runs a frame so that the screen
// is live. It then acts through taps or the scene's own methods, and reads the outcome in three
// places: the scene's labels, the AudioEngine or the recording window, and the stored preferences.
// A window counts only once a test has attached it to HostSettings, and that has to happen before
// the launch if the launch's own calls are to be recorded.
class SettingsScreensTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        // Texts 0..46 as "T<n>", the way the server's system texts fill the table.
        for (int i = 0; i <= 46; ++i) GlobalData::zh_cn.push_back({std::to_string(i), "T" + std::to_string(i)});
    }
    void TearDown() override {
        // The window is a member of the fixture and dies with it, so HostSettings must let go of
        // it here. Tests that never attached it pass through this line too.
        engine::HostSettings::instance().detach(&window);
        GameTestFixture::TearDown();
    }

    // Launches a fresh game on every call, so a test that calls it again must shut the previous
    // game down first. The cast gives null when another layer is running, which is why callers
    // assert on the result before using it.
    CalibrationScene* openCalibration() {
        launchGame();
        GameApp::ChangeScene(SceneId::kCalibration);
        frames(1);  // the screen runs: its first frame starts the beat
        return dynamic_cast<CalibrationScene*>(runningLayer());
    }
    SettingsScene* openSettings() {
        launchGame();
        GameApp::ChangeScene(SceneId::kSettings);
        frames(1);
        return dynamic_cast<SettingsScene*>(runningLayer());
    }
    // Taps `framesFromBeat` frames from each beat in [first, end) of the calibration's clock
    // (negative: before the beat), counting frames from the one that started the beat.
    void tapBeats(int first, int end, int framesFromBeat) {
        for (int beat = first; beat < end; ++beat) {
            // Runs just the frames still missing to the tap's moment. With framesFromBeat 3, beat
            // 1 needs 30 + 3 - 0 = 33 frames and beat 2 needs 63 - 33 = 30. The tap is counted as
            // taking no frame. The moments must rise from call to call, or the difference turns
            // negative.
            frames(beat * kFramesPerBeat + framesFromBeat - beatFrames);
            beatFrames = beat * kFramesPerBeat + framesFromBeat;
            tap(kTapPoint);
        }
    }
    // Settings pass from one launch to the next through the stored preferences. An attached window
    // stays attached, so it also records what the second launch applies.
    void relaunch() {
        GameHost::shutdown();
        launchGame();
    }
    // The default -999 tells an offset that was never written from a kept offset of 0, which is
    // one of the expected results.
    static int keptOffset() { return engine::UserDefault::instance().getIntegerForKey(PlayerSettings::kOffsetKey, -999); }

    RecordingWindow window;
    // Must go back to 0 whenever a test opens the calibration again, because the beat's clock
    // starts anew with the screen.
    int beatFrames = 0;  // frames run since the calibration's beat started
};

// At 60 frames a second one frame is 16.67 ms, so taps 3 frames late must propose 50 ms, taps 6
// frames early -100 ms, and taps on the beat 0 ms. The three cases run in one test, each with its
// own launch and shutdown.
TEST_F(SettingsScreensTest, TapsAtKnownTimesGiveTheProposedOffsetAndKeepWritesIt) {
    struct Case {
        int framesFromBeat;
        int offsetMs;
    };
    const std::string beat = engine::FileUtils::instance().fullPathForFilename(CalibrationScene::kBeatMusic);
    for (const Case& c : {Case{3, 50}, Case{-6, -100}, Case{0, 0}}) {
        // The audio log runs on across the launches of this loop, so the play is checked as a
        // difference from the count before it.
        const size_t beatsBefore = audio().count(AudioOp::PlayMusic, beat);
        CalibrationScene* calibration = openCalibration();
        ASSERT_NE(calibration, nullptr);
        ASSERT_EQ(audio().count(AudioOp::PlayMusic, beat), beatsBefore + 1) << "the beat plays as music";
        // Looks at the newest audio event, so this also requires that nothing else was logged
        // after the beat started.
        EXPECT_TRUE(audio().events().back().loop);
        beatFrames = 0;

        const int minTaps = static_cast<int>(TapOffsetEstimate::kMinTaps);
        // `end` is exclusive, so beats 1 to minTaps - 1 give one tap too few for a proposal. Beat
        // 0 is left out because the early case would need a tap 6 frames before the clock starts.
        tapBeats(1, minTaps, c.framesFromBeat);
        EXPECT_FALSE(calibration->proposedOffsetMs()) << "no proposal before 16 taps";
        EXPECT_FALSE(calibration->getKeepButton()->isVisible());
        tapBeats(minTaps, minTaps + 1, c.framesFromBeat);
        ASSERT_TRUE(calibration->proposedOffsetMs());
        EXPECT_EQ(*calibration->proposedOffsetMs(), c.offsetMs);
        ASSERT_TRUE(calibration->getKeepButton()->isVisible());
        const nlohmann::json dump = nlohmann::json::parse(StateDump::toJson(0));
        EXPECT_EQ(dump["values"]["CalibrationScene::taps"], minTaps);
        EXPECT_EQ(dump["values"]["CalibrationScene::proposedOffsetMs"], c.offsetMs);

        // A stray tap a third of a beat off changes nothing.
        tapBeats(minTaps + 1, minTaps + 2, c.framesFromBeat + 10);
        EXPECT_EQ(*calibration->proposedOffsetMs(), c.offsetMs) << "the stray tap is dropped";

        const size_t stopsBefore = audio().count(AudioOp::StopMusic);
        tap(kKeepButton);
        // The change of screen is not expected within the tap itself, so the new scene is looked
        // at two frames later.
        frames(2);
        EXPECT_EQ(keptOffset(), c.offsetMs);
        EXPECT_EQ(GameApp::runningSceneId(), SceneId::kMainMenu);
        EXPECT_GT(audio().count(AudioOp::StopMusic), stopsBefore) << "the beat stops";
        GameHost::shutdown();
    }
}

// The opacity is read at frames 0, 7 and 15 of the 30-frame beat, because 30 / 4 is 7 in whole
// numbers. It must be full at 0, still above rest at 7 and at rest by 15.
TEST_F(SettingsScreensTest, TheFlashIsFullOnEachBeatAndFadesWithinAQuarterBeat) {
    CalibrationScene* calibration = openCalibration();
    ASSERT_NE(calibration, nullptr);
    const engine::Sprite& flash = *calibration->getFlash();
    for (int beat = 0; beat < 3; ++beat) {
        EXPECT_EQ(flash.getOpacity(), 255) << "beat " << beat;
        frames(kFramesPerBeat / 4);
        EXPECT_GT(flash.getOpacity(), CalibrationScene::kFlashRestOpacity) << "fading, beat " << beat;
        frames(8);
        EXPECT_EQ(flash.getOpacity(), CalibrationScene::kFlashRestOpacity) << "at rest, beat " << beat;
        // The 15 frames left of this beat, so that the next round starts exactly on a beat. Any
        // other number would let the checks drift from round to round.
        frames(kFramesPerBeat - kFramesPerBeat / 4 - 8);
    }
}

TEST_F(SettingsScreensTest, BackLeavesWithoutWritingToTheScreenThatOpenedIt) {
    PlayerSettings::setOffsetMs(30);
    CalibrationScene* calibration = openCalibration();
    ASSERT_NE(calibration, nullptr);
    // Twenty taps 5 frames late propose about 83 ms, well away from the stored 30, so a write by
    // Back would show.
    tapBeats(1, 21, 5);
    ASSERT_TRUE(calibration->proposedOffsetMs());
    tap(kBackButton);
    frames(2);
    EXPECT_EQ(GameApp::runningSceneId(), SceneId::kMainMenu);
    EXPECT_EQ(keptOffset(), 30) << "Back keeps nothing";
    EXPECT_TRUE(engine::AudioEngine::instance().isBackgroundMusicPlaying()) << "the menu music plays again";

    // From the settings screen's calibrate button, Back (the key this time) leads back there.
    GameApp::ChangeScene(SceneId::kSettings);
    frames(1);
    // The first half entered the calibration from the main menu. Entering it from the settings
    // shows that Back follows the screen that opened it and not a fixed target.
    tap({kCalibrateX, rowY(SettingsScene::kOffsetRow)});
    frames(2);
    ASSERT_EQ(GameApp::runningSceneId(), SceneId::kCalibration);
    GameHost::backKey();
    frames(2);
    EXPECT_EQ(GameApp::runningSceneId(), SceneId::kSettings);
    tap(kBackButton);
    frames(2);
    EXPECT_EQ(GameApp::runningSceneId(), SceneId::kMainMenu);
}

TEST_F(SettingsScreensTest, EachSettingAppliesAtOnceIsKeptAndComesBackAtTheNextLaunch) {
    // Attached before the launch so that the window is there for every call the game makes.
    engine::HostSettings::instance().attach(&window);
    SettingsScene* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getValueLabel(SettingsScene::kMusicRow)->getString(), "70%");
    EXPECT_EQ(settings->getValueLabel(SettingsScene::kEffectsRow)->getString(), "80%");
    EXPECT_EQ(settings->getValueLabel(SettingsScene::kFullScreenRow)->getString(), "T39");

    // From the starting values, two steps down take the music from 70 % to 50 %, one step up takes
    // the effects from 80 % to 90 %, and one step moves the offset from 0 to +5. The keys go to
    // the next pair and full screen changes from off to on.
    tap({kDownX, rowY(SettingsScene::kMusicRow)});
    tap({kDownX, rowY(SettingsScene::kMusicRow)});
    tap({kUpX, rowY(SettingsScene::kEffectsRow)});
    tap({kUpX, rowY(SettingsScene::kOffsetRow)});
    tap({kUpX, rowY(SettingsScene::kKeysRow)});
    tap({kUpX, rowY(SettingsScene::kFullScreenRow)});
    frames(1);

    auto& audioEngine = engine::AudioEngine::instance();
    EXPECT_FLOAT_EQ(audioEngine.getBackgroundMusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(audioEngine.getEffectsVolume(), 0.9f);
    EXPECT_EQ(settings->getValueLabel(SettingsScene::kMusicRow)->getString(), "50%");
    EXPECT_EQ(settings->getValueLabel(SettingsScene::kOffsetRow)->getString(), "+5 T45");
    EXPECT_EQ(settings->getValueLabel(SettingsScene::kKeysRow)->getString(), "X,C");
    EXPECT_EQ(settings->getValueLabel(SettingsScene::kFullScreenRow)->getString(), "T38");
    EXPECT_EQ(window.keys.back(), "X,C");
    EXPECT_EQ(window.fullScreen.back(), true);
    EXPECT_EQ(keptOffset(), 5);

    // A pair the window refuses changes nothing.
    window.refused = "A,S";
    tap({kUpX, rowY(SettingsScene::kKeysRow)});
    frames(1);
    EXPECT_EQ(settings->getValueLabel(SettingsScene::kKeysRow)->getString(), "X,C");

    // The next launch applies the kept settings.
    audioEngine.setBackgroundMusicVolume(1.f);
    window.fullScreen.clear();
    window.keys.clear();
    relaunch();
    EXPECT_FLOAT_EQ(audioEngine.getBackgroundMusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(audioEngine.getEffectsVolume(), 0.9f);
    EXPECT_EQ(window.fullScreen, std::vector<bool>{true});
    EXPECT_EQ(window.keys, std::vector<std::string>{"X,C"});
    EXPECT_EQ(PlayerSettings::offsetMs(), 5);
}

TEST_F(SettingsScreensTest, StepsStopAtTheirEndsAndTheKeysWrapAround) {
    SettingsScene* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    // Starting at 80 %, two steps reach the top and the other three must change nothing. Likewise,
    // seven of the twelve music steps below lead from 70 % to 0.
    for (int i = 0; i < 5; ++i) settings->step(SettingsScene::kEffectsRow, +1);
    EXPECT_FLOAT_EQ(PlayerSettings::effectsVolume(), 1.f);
    for (int i = 0; i < 12; ++i) settings->step(SettingsScene::kMusicRow, -1);
    EXPECT_FLOAT_EQ(PlayerSettings::musicVolume(), 0.f);
    // Two below the maximum, a step of 5 would overshoot, so it has to end on the maximum itself.
    // The setter holds the range too, as the value of three times the lower end shows.
    PlayerSettings::setOffsetMs(PlayerSettings::kMaxOffsetMs - 2);
    settings->step(SettingsScene::kOffsetRow, +1);
    EXPECT_EQ(PlayerSettings::offsetMs(), PlayerSettings::kMaxOffsetMs);
    PlayerSettings::setOffsetMs(-PlayerSettings::kMaxOffsetMs * 3);
    EXPECT_EQ(PlayerSettings::offsetMs(), -PlayerSettings::kMaxOffsetMs);

    settings->step(SettingsScene::kKeysRow, -1);
    EXPECT_EQ(PlayerSettings::keys(), PlayerSettings::keyChoices().back()) << "down from the first pair wraps to the last";
    settings->step(SettingsScene::kKeysRow, +1);
    EXPECT_EQ(PlayerSettings::keys(), PlayerSettings::keyChoices().front());
}

// The kept values and the run's choices differ on purpose: music 0.2 against 0.9. Full screen gets
// no choice for the run, so there the kept value must come through.
TEST_F(SettingsScreensTest, TheRunsCommandLineChoicesWinAndAreNotKept) {
    PlayerSettings::setMusicVolume(0.2f);
    PlayerSettings::setFullScreen(true);
    auto& run = engine::HostSettings::instance().runChoices();
    run.musicVolume = 0.9f;
    run.effectsVolume = 0.1f;
    run.keys = "K,L";
    engine::HostSettings::instance().attach(&window);
    launchGame();
    EXPECT_FLOAT_EQ(engine::AudioEngine::instance().getBackgroundMusicVolume(), 0.9f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::instance().getEffectsVolume(), 0.1f);
    EXPECT_EQ(window.fullScreen, std::vector<bool>{true}) << "no choice given: the kept one";
    EXPECT_EQ(window.keys, std::vector<std::string>{"K,L"});
    auto& store = engine::UserDefault::instance();
    // The stored music volume is still the 0.2 from before the launch. For effects and keys
    // nothing was ever stored, so the reads return the defaults passed here, -1 and "none", which
    // shows that applying a run's choice writes nothing.
    EXPECT_FLOAT_EQ(store.getFloatForKey(PlayerSettings::kMusicVolumeKey, -1), 0.2f);
    EXPECT_FLOAT_EQ(store.getFloatForKey(PlayerSettings::kEffectsVolumeKey, -1), -1.f);
    EXPECT_EQ(store.getStringForKey(PlayerSettings::kKeysKey, "none"), "none");
}
