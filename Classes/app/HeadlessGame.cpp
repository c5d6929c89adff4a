#include "app/HeadlessGame.h"

#include <filesystem>

#include "app/GameScreens.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Settings.h"
#include "ground/GameApp.h"
#include "ground/ScreenMetrics.h"
#include "net/SongRow.h"
#include "play/GameScene.h"
#include "replay/ReplayPlayback.h"

namespace {

// Any kind but the packaged one makes the play screen read the files from the cache folder,
// which here is the songs folder: packaged and server songs alike come from there.
constexpr const char* kCachedKind = "0";

}  // namespace

void HeadlessGame::start(const HeadlessGameFolders& folders) {
    engine::setLogSink([](const std::string&) {});
    std::error_code ignored;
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

std::optional<PlayResult> HeadlessGame::play(Replay replay, const std::string& musicFile, std::string& failure) {
    if (replay.songRow.size() <= SongRow::kKind) {
        failure = "its song row is short";
        return std::nullopt;
    }
    replay.songRow[SongRow::kMusicFile] = musicFile;
    replay.songRow[SongRow::kKind] = kCachedKind;
    GameScene::clearLastResult();
    ReplayPlayback playback(std::move(replay));
    if (!playback.begin(failure)) return std::nullopt;
    while (!GameScene::lastResult() && playback.step()) {
    }
    if (!GameScene::lastResult()) {
        failure = "its frames end before the game's result";
        return std::nullopt;
    }
    return GameScene::lastResult();
}
