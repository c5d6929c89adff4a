/*
 * Sets the engine up without window, sound or log output and steps a recorded game until the play
 * screen has a result. start() must come before play(). The result arrives through GameScene's
 * static last result, not from the playback, so play() clears it first and looks at it between
 * steps.
 */
#include "ReplayGame.h"

#include <filesystem>

#include "app/GameScreens.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Settings.h"
#include "ground/GameApp.h"
#include "ground/ScreenMetrics.h"
#include "play/GameScene.h"
#include "play/ReplayPlayback.h"

namespace vonaro::server {
namespace {

constexpr int kDesignWidth = 800;
constexpr int kDesignHeight = 480;

}  // namespace

void ReplayGame::start(const ReplayGameFolders& folders) {
    engine::setLogSink([](const std::string&) {});
    std::error_code ignored;
    // The error_code form does not throw, so a failure to create the folder does not stop the
    // start.
    std::filesystem::create_directories(folders.workDir, ignored);
    engine::Settings& settings = engine::Settings::instance();
    settings.setResourcesDir(folders.gameResources);
    settings.setCacheDir(folders.songs + "/");
    settings.setDataDir(folders.workDir + "/");
    engine::AudioEngine::instance().useNullBackend();
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(kDesignWidth, kDesignHeight);
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::ShowAll);
    updateScreenMetrics();
    GameApp::useScreens(GameScreens::table());
}

std::optional<ResultRecord> ReplayGame::play(Replay replay, std::string& failure) {
    // A result left from an earlier game would end the loop below before its first step.
    GameScene::clearLastResult();
    ReplayPlayback playback(std::move(replay));
    if (!playback.begin(failure)) return std::nullopt;
    while (!GameScene::lastResult() && playback.step()) {
    }
    // The last step may itself have produced the result, so the result decides here and not what
    // step() returned.
    if (!GameScene::lastResult()) {
        failure = "its frames end before the game's result";
        return std::nullopt;
    }
    return GameScene::lastResult()->record;
}

}  // namespace vonaro::server
