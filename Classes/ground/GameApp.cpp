/*
 * Drives the director and the audio engine from the application's life-cycle calls and routes
 * screen changes through one process-wide table. A change looks up its number, calls the factory
 * found there, tags the new scene with the number and hands it to the director; runningSceneId
 * later reads that tag back. The table has to be set before launch, because the launch runs its
 * hook and then asks for the main menu.
 */
#include "ground/GameApp.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Settings.h"
#include "engine/platform/TransferLibrary.h"
#include "ground/GlobalData.h"
#include "ground/MusicLock.h"
#include "ground/SceneId.h"
#include "ground/ScreenMetrics.h"

namespace {

using engine::RefPtr;
using engine::Scene;

ScreenTable& screens() {
    static ScreenTable table;
    return table;
}

// Each ChangeScene overload searches its own table, so a number listed only among the rows screens
// is not found by the plain overload. The result points into the table and holds only until
// useScreens replaces it.
template <class Factory>
const ScreenTable::Entry<Factory>* findScene(const std::vector<ScreenTable::Entry<Factory>>& table, int sceneId) {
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
    // The tag is the only record of which screen is running, so a scene handed to the director
    // without it would read as kNoScene.
    scene->setTag(sceneId);
    engine::Director::getInstance()->runWithScene(scene);
}

std::string fullPath(const char* name) { return engine::FileUtils::instance().fullPathForFilename(name); }

}  // namespace

GameApp::~GameApp() = default;

void GameApp::useScreens(ScreenTable table) { screens() = std::move(table); }

bool GameApp::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::ShowAll);
    // Copies the director's window size, so it has to follow the design resolution and precede the
    // first screen, which is laid out from these metrics.
    updateScreenMetrics();
    engine::initTransferLibrary(kTransferInitAll);
    director->setAnimationInterval(kFrameInterval);

    engine::AudioEngine& audio = engine::AudioEngine::instance();
    audio.preloadBackgroundMusic(fullPath(kBgMusic));
    audio.preloadEffect(fullPath(kButtonEffect));
    if (screens().atLaunch) screens().atLaunch();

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

void GameApp::frame(float dt) { engine::Director::getInstance()->mainLoop(MusicLock::instance().frameStep(dt)); }

int GameApp::runningSceneId() {
    const Scene* scene = engine::Director::getInstance()->getRunningScene();
    // Tags of 0 and below all become kNoScene, so a caller has one value to compare with.
    return scene && scene->getTag() > kNoScene ? scene->getTag() : kNoScene;
}

void GameApp::ChangeScene(int sceneId) {
    const auto* entry = findScene(screens().plainScreens, sceneId);
    if (!entry) return;
    if (!entry->factory) {
        engine::log("ChangeScene: screen %d is not part of this build", sceneId);
        return;
    }
    show(sceneId, entry->factory());
}

void GameApp::ChangeScene(int sceneId, StringTable rows) {
    const auto* entry = findScene(screens().rowsScreens, sceneId);
    if (!entry) return;
    if (!entry->factory) {
        engine::log("ChangeScene: screen %d is not part of this build", sceneId);
        return;
    }
    // The factory gets a reference to this call's own copy, which stays valid even if the caller's
    // rows belonged to the screen being replaced. The copy ends with the call, so a screen that
    // needs the rows longer has to keep its own.
    show(sceneId, entry->factory(rows));
}
