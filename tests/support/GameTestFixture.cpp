/*
 * Builds a known starting state around each game test and takes it down afterwards. SetUp adds
 * temporary folders, settings that point at them, a null audio backend and cleared statics to the
 * engine fixture, and TearDown takes these away again. Both share resetGameState, because the game
 * keeps its state in process-wide statics that outlast a fixture object. A test then enters the
 * game through launchGame, or shows a single layer through runLayer, and inspects the outcome with
 * runningLayer and logCount.
 */
#include "support/GameTestFixture.h"

#include "ground/AudioOffset.h"
#include "ground/MusicLock.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "app/GameHost.h"
#include "app/GameScreens.h"
#include "engine/director/Director.h"
#include "engine/graphics/TextureCache.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/HostSettings.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "friends/FriendInfo.h"
#include "friends/FriendInviteInside.h"
#include "friends/FriendListScene.h"
#include "friends/FriendRecommand.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/ScreenMetrics.h"
#include "net/DownloadBean.h"
#include "net/MyHttpUtils.h"
#include "net/NetDatas.h"
#include "net/PlayerKeyStore.h"
#include "net/RequestBean.h"
#include "net/UserInfo.h"
#include "screens/CalibrationScene.h"
#include "screens/RankListScene.h"

using engine::Director;

void GameTestFixture::SetUp() {
    GameHost::shutdown();
    EngineTestFixture::SetUp();

    tempRoot_ = std::make_unique<TempFolder>();
    // A fatal failure here leaves SetUp at once: gtest then skips the test body but still runs
    // TearDown, which therefore has to cope with audio_ being null.
    ASSERT_FALSE(tempRoot_->path().empty()) << "no temporary folder";
    cacheDir_ = *tempRoot_ / "cache/";
    dataDir_ = *tempRoot_ / "data/";
    std::filesystem::create_directories(cacheDir_);
    std::filesystem::create_directories(dataDir_);

    engine::Settings& settings = engine::Settings::instance();
    // The reset comes before the setters, so it cannot undo the folders and the backend chosen
    // below.
    settings.reset();
    settings.setResourcesDir(VONARO_TEST_RESOURCES);
    settings.setCacheDir(cacheDir_);
    settings.setDataDir(dataDir_);
    settings.setAudioBackend(engine::AudioBackendKind::Null);
    engine::FileUtils::instance().clearSearchPaths();
    engine::TextureCache::instance().removeAllTextures();
    // The pointer is borrowed from the audio engine. TearDown clears it right after taking the
    // backend away, so it must not be kept beyond the test.
    audio_ = &engine::AudioEngine::instance().useNullBackend();

    updateScreenMetrics();
    resetGameState();
    GameApp::useScreens(GameScreens::table());  // tests enter screens without launching
}

void GameTestFixture::TearDown() {
    // No answer of this test reaches the next one.
    engine::HttpClient::instance().shutdown();
    GameHost::shutdown();
    engine::TextureCache::instance().removeAllTextures();
    engine::AudioEngine::instance().useBackend(nullptr);
    audio_ = nullptr;
    resetGameState();
    // The folder object goes only after the HTTP client, the host and the game state are done, so
    // none of them loses its files while still at work.
    tempRoot_.reset();
    EngineTestFixture::TearDown();
}

// Runs at both ends of a test: in SetUp against leftovers of code that ran earlier in the process,
// in TearDown so that nothing is passed on. A new process-wide static of the game needs a line
// here, or its value leaks from one test into the next.
void GameTestFixture::resetGameState() {
    engine::HostBridge::install(nullptr);
    MusicLock::instance().stop();
    AudioOffset::setOverride(std::nullopt);
    GlobalData::useSDK = 0;
    GlobalData::zh_cn.clear();
    GlobalData::emptyStr.clear();
    NetDatas::retValue = 0;
    NetDatas::currState = 0;
    NetDatas::cancleFlag = 0;
    // The list holds pointers, so the loop empties the real tables; a list of the tables
    // themselves would only clear copies.
    for (StringTable* table : {&UserInfo::userInfo, &MyHttpUtils::todayDatas, &MyHttpUtils::totalDatas,
                               &MyHttpUtils::songDatas, &MyHttpUtils::friendListDatas,
                               &MyHttpUtils::friendRecommandDatas, &MyHttpUtils::userSongDatas,
                               &MyHttpUtils::friendInfoDatas, &MyHttpUtils::bestReplayDatas, &RankListScene::todayDatas,
                               &RankListScene::totalDatas, &FriendInfo::friendsInGame, &FriendInfo::friendsOutGame,
                               &FriendRecommand::friendDatas, &FriendInviteInside::friendDatas})
        table->clear();
    FriendListScene::pageNumber = 1;
    CalibrationScene::parent = CalibrationScene::kFromMainMenu;
    engine::HostSettings::instance().reset();
    PlayerKeyStore::reset();
    MyHttpUtils::s_pIsThreadEnd = false;
    RequestBean::shareBean()->set(HttpApi::Probe, "");
    DownloadBean* bean = DownloadBean::shareBean();
    bean->setName("");
    bean->percent = 0;
    bean->cancel = false;
    // Note placement draws from lrand48; every test starts from a fresh process's state, so
    // its placements do not depend on the tests that ran before it in the same process.
    unsigned short freshProcessState[3] = {0, 0, 0};
    seed48(freshProcessState);
}

void GameTestFixture::launchGame() {
    GameHost::rendererInit(static_cast<int>(kDesignWidth), static_cast<int>(kDesignHeight));
    frames(1);
}

// The returned RefPtr shares ownership, so a caller that keeps it can still look at the scene
// after the director has moved on to another.
engine::RefPtr<engine::Scene> GameTestFixture::runLayer(const engine::RefPtr<engine::Node>& layer) {
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(layer);
    Director::getInstance()->runWithScene(scene);
    frames(1);
    return scene;
}

// The pointer is not owned: it holds only as long as the scene keeps that child.
engine::Node* GameTestFixture::runningLayer() const {
    engine::Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front().get();
}

// Counts lines, not occurrences: a line with the text twice adds 1, and an empty text matches
// every line. It works on the list logLines returns, so later log lines do not change the result.
int GameTestFixture::logCount(const std::string& text) const {
    const std::vector<std::string> lines = logLines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}
