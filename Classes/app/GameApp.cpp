#include "app/GameApp.h"

#include <utility>

#include "app/GlobalData.h"
#include "app/SceneId.h"
#include "app/ScreenMetrics.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Settings.h"
#include "engine/platform/TransferLibrary.h"
#include "friends/FriendInfoListScene.h"
#include "friends/FriendInviteInside.h"
#include "friends/FriendListScene.h"
#include "friends/FriendMain.h"
#include "friends/FriendRecommand.h"
#include "play/GameScene.h"
#include "screens/CalibrationScene.h"
#include "screens/ChooseSongScene.h"
#include "screens/Help.h"
#include "screens/MainMenuScene.h"
#include "screens/PlayerSettings.h"
#include "screens/RankListScene.h"
#include "screens/SettingsScene.h"

namespace {

using engine::RefPtr;
using engine::Scene;

using PlainFactory = RefPtr<Scene> (*)();
using RowsFactory = RefPtr<Scene> (*)(const StringTable&);

// A screen of the table. A null factory marks a screen that this build does not contain:
// asking for it is logged and changes nothing.
template <class Factory>
struct SceneEntry {
    int id;
    Factory factory;
};

constexpr SceneEntry<PlainFactory> kPlainScenes[] = {
    {SceneId::kMainMenu, &MainMenuScene::scene},
    {SceneId::kFriendMain, &FriendMain::scene},
    {SceneId::kHelp, &Help::scene},
    {SceneId::kCalibration, &CalibrationScene::scene},
    {SceneId::kSettings, &SettingsScene::scene},
};

constexpr SceneEntry<RowsFactory> kRowsScenes[] = {
    {SceneId::kChooseSong, &ChooseSongScene::scene},
    {SceneId::kFriendList, &FriendListScene::scene},
    {SceneId::kFriendRecommand, &FriendRecommand::scene},
    {SceneId::kFriendInviteInside, &FriendInviteInside::scene},
    {SceneId::kFriendInfoList, &FriendInfoListScene::scene},
    {SceneId::kRankList, &RankListScene::scene},
    {SceneId::kGame, &GameScene::scene},
};

template <class Factory, size_t N>
const SceneEntry<Factory>* findScene(const SceneEntry<Factory> (&table)[N], int sceneId) {
    for (const auto& entry : table)
        if (entry.id == sceneId) return &entry;
    return nullptr;
}

// Replaces the running scene with `scene` (or starts with it); a null scene changes nothing.
void show(int sceneId, const RefPtr<Scene>& scene) {
    if (!scene) {
        engine::log("ChangeScene: screen %d could not be built", sceneId);
        return;
    }
    scene->setTag(sceneId);
    engine::Director::getInstance()->runWithScene(scene);
}

std::string fullPath(const char* name) { return engine::FileUtils::instance().fullPathForFilename(name); }

}  // namespace

GameApp::~GameApp() = default;

bool GameApp::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::ShowAll);
    updateScreenMetrics();
    engine::initTransferLibrary(kTransferInitAll);
    director->setAnimationInterval(kFrameInterval);

    engine::AudioEngine& audio = engine::AudioEngine::instance();
    audio.preloadBackgroundMusic(fullPath(kBgMusic));
    audio.preloadEffect(fullPath(kButtonEffect));
    PlayerSettings::applyAtLaunch();

    GlobalData::useSDK = engine::Settings::instance().useSdk();
    engine::log("%s", kLaunchLogLine);
    ChangeScene(SceneId::kMainMenu);
    return true;
}

void GameApp::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::instance().pauseBackgroundMusic();
}

void GameApp::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::AudioEngine::instance().resumeBackgroundMusic();
}

void GameApp::playBgMusic() {
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    if (audio.isBackgroundMusicPlaying()) return;
    audio.playBackgroundMusic(fullPath(kBgMusic), true);
}

void GameApp::stopBgMusic() { engine::AudioEngine::instance().stopBackgroundMusic(true); }

void GameApp::playButtonEffect() { engine::AudioEngine::instance().playEffect(fullPath(kButtonEffect)); }

int GameApp::runningSceneId() {
    const Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene && scene->getTag() > kNoScene ? scene->getTag() : kNoScene;
}

void GameApp::ChangeScene(int sceneId) {
    const auto* entry = findScene(kPlainScenes, sceneId);
    if (!entry) return;
    if (!entry->factory) {
        engine::log("ChangeScene: screen %d is not part of this build", sceneId);
        return;
    }
    show(sceneId, entry->factory());
}

void GameApp::ChangeScene(int sceneId, StringTable rows) {
    const auto* entry = findScene(kRowsScenes, sceneId);
    if (!entry) return;
    if (!entry->factory) {
        engine::log("ChangeScene: screen %d is not part of this build", sceneId);
        return;
    }
    show(sceneId, entry->factory(rows));
}
