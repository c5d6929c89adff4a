// Launch, background and foreground, the menu sounds, renderer re-initialisation and the
// screen-number table of ChangeScene.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/GameHost.h"
#include "engine/core/NotificationCenter.h"
#include "engine/director/Director.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/TextureCache.h"
#include "engine/platform/AudioEngine.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "ground/ScreenMetrics.h"
#include "screens/ChooseSongScene.h"
#include "screens/MainMenuScene.h"
#include "support/GameTestFixture.h"

using engine::AudioOp;
using engine::Director;

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The index of the first recorded call of `op` (on a path ending with `tail`), or -1.
int indexOf(const engine::NullAudioBackend& audio, AudioOp op, const std::string& tail = {}) {
    const auto& events = audio.events();
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].op == op && endsWith(events[i].path, tail)) return static_cast<int>(i);
    return -1;
}

void writePicture(const std::string& path, int size) {
    engine::Image image;
    image.initWithPixels(size, size, std::vector<uint8_t>(static_cast<size_t>(size * size * 4), 255));
    ASSERT_TRUE(image.saveToPng(path));
}

}  // namespace

class AppTest : public GameTestFixture {};

TEST_F(AppTest, LaunchFixesTheScreenPreparesTheSoundsAndShowsTheMainMenu) {
    GlobalData::useSDK = 7;
    SCREEN_WIDTH = SCREEN_HEIGHT = SCREEN_RATIO = 0;
    Director::getInstance()->setFrameSize(1280, 720);
    audio().clearEvents();

    GameHost::rendererInit(1280, 720);
    frames(1);

    ASSERT_NE(GameHost::application(), nullptr);
    EXPECT_TRUE(GameHost::application()->hasLaunched());
    EXPECT_EQ(Director::getInstance()->getWinSize().width, 800.f);
    EXPECT_EQ(Director::getInstance()->getWinSize().height, 480.f);
    EXPECT_EQ(Director::getInstance()->getFrameSize().width, 1280.f);
    EXPECT_FLOAT_EQ(SCREEN_WIDTH, 800.f);
    EXPECT_FLOAT_EQ(SCREEN_HEIGHT, 480.f);
    EXPECT_FLOAT_EQ(SCREEN_RATIO, 1.f);
    EXPECT_DOUBLE_EQ(Director::getInstance()->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(GlobalData::useSDK, 0);
    EXPECT_EQ(logCount("============main menu================"), 1);

    // Preloads first, then the volumes; the launch itself starts no music (the menu does).
    const int preloadMusic = indexOf(audio(), AudioOp::PreloadMusic, "bg_music.mp3");
    const int preloadEffect = indexOf(audio(), AudioOp::PreloadEffect, "button_effect.mp3");
    const int effectsVolume = indexOf(audio(), AudioOp::SetEffectsVolume);
    const int musicVolume = indexOf(audio(), AudioOp::SetMusicVolume);
    ASSERT_GE(preloadMusic, 0);
    ASSERT_GE(preloadEffect, 0);
    ASSERT_GT(effectsVolume, preloadEffect);
    ASSERT_GT(musicVolume, effectsVolume);
    EXPECT_FLOAT_EQ(audio().events()[static_cast<size_t>(effectsVolume)].volume, 0.8f);
    EXPECT_FLOAT_EQ(audio().events()[static_cast<size_t>(musicVolume)].volume, 0.7f);
    EXPECT_GT(indexOf(audio(), AudioOp::PlayMusic, "bg_music.mp3"), musicVolume);

    EXPECT_NE(dynamic_cast<MainMenuScene*>(runningLayer()), nullptr);
}

TEST_F(AppTest, PlayBgMusicWhileTheMusicPlaysDoesNotRestartIt) {
    GameApp::playBgMusic();
    ASSERT_TRUE(engine::AudioEngine::instance().isBackgroundMusicPlaying());
    GameApp::playBgMusic();
    GameApp::playBgMusic();
    EXPECT_EQ(audio().count(AudioOp::PlayMusic), 1u);
    EXPECT_TRUE(audio().events()[static_cast<size_t>(indexOf(audio(), AudioOp::PlayMusic))].loop);

    GameApp::stopBgMusic();
    EXPECT_FALSE(engine::AudioEngine::instance().isBackgroundMusicPlaying());
    ASSERT_EQ(audio().count(AudioOp::StopMusic), 1u);
    EXPECT_TRUE(audio().events().back().releaseData);
    GameApp::playBgMusic();
    EXPECT_EQ(audio().count(AudioOp::PlayMusic), 2u);
}

TEST_F(AppTest, BackgroundThenForegroundResumesTheMusicAndTheLoop) {
    launchGame();
    advance(0.5f);
    ASSERT_TRUE(engine::AudioEngine::instance().isBackgroundMusicPlaying());
    const size_t plays = audio().count(AudioOp::PlayMusic);

    GameHost::pause();
    EXPECT_FALSE(engine::AudioEngine::instance().isBackgroundMusicPlaying());
    EXPECT_EQ(audio().count(AudioOp::PauseMusic), 1u);
    const unsigned long framesBefore = Director::getInstance()->getTotalFrames();
    advance(1.f);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), framesBefore) << "the loop runs while in the background";

    GameHost::resume();
    EXPECT_EQ(audio().count(AudioOp::ResumeMusic), 1u);
    EXPECT_EQ(audio().count(AudioOp::PlayMusic), plays) << "the music was restarted instead of resumed";
    EXPECT_TRUE(engine::AudioEngine::instance().isBackgroundMusicPlaying());
    advance(0.5f);
    EXPECT_GT(Director::getInstance()->getTotalFrames(), framesBefore);
}

TEST_F(AppTest, SecondRendererInitialisationRestoresGraphicsOnly) {
    launchGame();
    advance(0.1f);
    GameApp* app = GameHost::application();
    engine::Scene* screen = Director::getInstance()->getRunningScene();

    const std::string picture = cacheDir() + "reloaded.png";
    writePicture(picture, 4);
    engine::RefPtr<engine::Texture> texture = engine::TextureCache::instance().addImage(picture);
    ASSERT_TRUE(texture);
    writePicture(picture, 8);

    int notified = 0;
    engine::RefPtr<engine::Node> observer = engine::Node::create();
    engine::NotificationCenter::getInstance()->addObserver(
        observer.get(), [&](engine::Ref*) { ++notified; }, "event_come_to_foreground");

    GameHost::rendererInit(800, 480);
    advance(0.1f);

    EXPECT_EQ(GameHost::application(), app);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), screen);
    EXPECT_EQ(logCount("============main menu================"), 1);
    EXPECT_EQ(texture->getPixelsWide(), 8) << "textures were not reloaded";
    EXPECT_EQ(notified, 1);
    engine::NotificationCenter::getInstance()->removeAllObservers(observer.get());
}

TEST_F(AppTest, ANumberTheOverloadDoesNotListChangesNothing) {
    launchGame();
    advance(0.1f);
    engine::Scene* screen = Director::getInstance()->getRunningScene();
    ASSERT_NE(screen, nullptr);

    const int numberOnly[] = {SceneId::kChooseSong, SceneId::kGame, SceneId::kRankList, 0, 3, 99, -1};
    for (int id : numberOnly) {
        GameApp::ChangeScene(id);
        EXPECT_EQ(Director::getInstance()->getNextScene(), nullptr) << "number-only form, screen " << id;
    }
    const int withRows[] = {SceneId::kMainMenu, SceneId::kFriendMain, SceneId::kHelp, 0, 3, 16, 99, -1};
    for (int id : withRows) {
        GameApp::ChangeScene(id, StringTable{{"row"}});
        EXPECT_EQ(Director::getInstance()->getNextScene(), nullptr) << "form with rows, screen " << id;
    }
    advance(0.1f);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), screen);
}

TEST_F(AppTest, ChangeSceneReplacesTheScreenAtTheNextFrameWithItsOwnCopyOfTheRows) {
    launchGame();
    StringTable rows{{"a", "b"}, {"c"}};
    GameApp::ChangeScene(SceneId::kChooseSong, rows);
    rows.clear();
    EXPECT_NE(dynamic_cast<MainMenuScene*>(runningLayer()), nullptr) << "the switch waits for the next frame";

    frames(1);
    auto* chooser = dynamic_cast<ChooseSongScene*>(runningLayer());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getRows(), (StringTable{{"a", "b"}, {"c"}}));

    GameApp::ChangeScene(SceneId::kMainMenu);
    frames(1);
    EXPECT_NE(dynamic_cast<MainMenuScene*>(runningLayer()), nullptr);
}

TEST_F(AppTest, EveryFriendsScreenIsEnteredByItsNumber) {
    launchGame();
    GameApp::ChangeScene(SceneId::kFriendMain);
    frames(1);
    EXPECT_EQ(GameApp::runningSceneId(), SceneId::kFriendMain);
    const int rows[] = {SceneId::kFriendList, SceneId::kFriendRecommand, SceneId::kFriendInviteInside,
                        SceneId::kFriendInfoList};
    for (int id : rows) {
        GameApp::ChangeScene(id, StringTable{});
        frames(1);
        EXPECT_EQ(GameApp::runningSceneId(), id);
    }
}

TEST_F(AppTest, ARefusedSongLeadsToTheSongChooser) {
    launchGame();
    GameApp::ChangeScene(SceneId::kGame, StringTable{{"too", "short"}});
    frames(1);
    EXPECT_NE(dynamic_cast<ChooseSongScene*>(runningLayer()), nullptr);
    EXPECT_TRUE(logContains("song refused"));
}
