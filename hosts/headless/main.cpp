// vonaro-headless: runs the game in fixed 1/60 s frames without a window, for demos,
// end-to-end tests and benchmarks. See HeadlessOptions.h for the command line.

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessOptions.h"
#include "TouchScript.h"
#include "app/GameHost.h"
#include "app/StateDump.h"
#include "engine/core/Director.h"
#include "engine/platform/ProfileHostBridge.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "engine/render/Renderer.h"
#include "net/SongDownloader.h"
#include "play/AutoPlayer.h"
#include "play/GameScene.h"
#include "play/PlayRunner.h"
#include "play/Replay.h"
#include "play/ReplayPlayback.h"
#include "screens/MainMenuScene.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60;
constexpr double kDefaultSeconds = 600;
constexpr std::chrono::milliseconds kDownloadWait{120000};
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 480;

int fail(const std::string& message) {
    std::fprintf(stderr, "vonaro-headless: %s\n", message.c_str());
    std::fprintf(stderr,
                 "usage: vonaro-headless [--play SONG] [--autoplay] [--seconds S] [--no-render]\n"
                 "                       [--screenshot T:FILE]... [--dump T:FILE]... [--touches FILE]\n"
                 "                       [--timeline DATAFILE] [--replay FILE]\n");
    return 2;
}

// Writes each requested file (a screenshot, a state dump) once its time has come.
class TimedFileWriter {
public:
    using Write = std::function<bool(const std::string& file, double now)>;

    TimedFileWriter(const char* what, Write write, std::vector<ScreenshotRequest> requests)
        : what_(what), write_(std::move(write)), requests_(std::move(requests)) {}

    void takeDue(double now) {
        for (auto it = requests_.begin(); it != requests_.end();) {
            if (it->time > now + 1e-9) { ++it; continue; }
            if (!write_(it->file, now)) failures_++;
            else std::fprintf(stderr, "vonaro-headless: saved %s at %.2f s\n", it->file.c_str(), now);
            it = requests_.erase(it);
        }
    }
    // Requests whose time never came count as failures, each named on stderr.
    void reportMissed(double endedAt) {
        for (const ScreenshotRequest& r : requests_) {
            std::fprintf(stderr, "vonaro-headless: %s %s at %.2f s not taken: the run ended at %.2f s\n", what_,
                         r.file.c_str(), r.time, endedAt);
            ++failures_;
        }
        requests_.clear();
    }
    [[nodiscard]] int failures() const { return failures_; }

private:
    const char* what_;
    Write write_;
    std::vector<ScreenshotRequest> requests_;
    int failures_ = 0;
};

int runGame(const HeadlessOptions& options, TouchScript& script) {
    std::unique_ptr<engine::Renderer> renderer;
    if (options.render) {
        renderer = engine::Renderer::createSoftware(kWindowWidth, kWindowHeight);
        if (!renderer) return fail("cannot create the software renderer");
    }
    GameHost::rendererInit(kWindowWidth, kWindowHeight);
    engine::Director::getInstance()->setRenderer(renderer.get());
    if (options.playSong && !PlayRunner::findPackagedSong(*options.playSong)) {
        GameHost::shutdown();
        return fail("no packaged song \"" + *options.playSong + "\" (see " + PlayRunner::kPackagedSongs + ")");
    }
    // With a game server the song is entered as a player reaches it: once the main menu's
    // start-up chain has registered the player, so that the grade saved is that player's.
    const bool waitForPlayer =
        options.playSong && engine::Settings::instance().serverBase() != engine::Settings::kDefaultServerBase;
    bool songEntered = false;
    std::string refusal;  // why the play screen refused the song
    if (options.playSong && !waitForPlayer) songEntered = PlayRunner::enterPackagedSong(*options.playSong, refusal);

    TimedFileWriter screenshots(
        "screenshot", [&renderer](const std::string& file, double) { return renderer->saveScreenshot(file); },
        options.screenshots);
    TimedFileWriter dumps("dump", &StateDump::writeFile, options.dumps);
    const double limit = options.seconds.value_or(kDefaultSeconds);
    double now = 0;
    for (long frame = 0; !GameHost::isEnded(); ++frame) {
        now = frame * kFrameSeconds;
        if (now >= limit - 1e-9) break;
        // Without a time limit the run ends with the first result.
        if (options.playSong && !options.seconds && GameScene::lastResult()) break;
        if (!refusal.empty()) break;
        if (options.playSong && !songEntered && MainMenuScene::isPlayerRegistered())
            songEntered = PlayRunner::enterPackagedSong(*options.playSong, refusal);
        script.dispatchDue(now);
        GameHost::frame(static_cast<float>(kFrameSeconds));
        // Server answers take no game time: each is ready by the next frame on every run.
        engine::HttpClient::instance().waitUntilIdle();
        // So do song downloads: a scripted tour finds the song downloaded at the same frame.
        SongDownloader::waitUntilIdle(kDownloadWait);
        // Again every frame: a restarted game is a new screen content without the player.
        if (options.autoplay) AutoPlayer::attachToRunningScene();
        if (renderer) screenshots.takeDue(now + kFrameSeconds);
        dumps.takeDue(now + kFrameSeconds);
    }
    if (!refusal.empty()) {
        engine::Director::getInstance()->setRenderer(nullptr);
        GameHost::shutdown();
        return fail(refusal);
    }
    screenshots.reportMissed(now);
    dumps.reportMissed(now);
    std::printf("%s\n", PlayRunner::resultLine().c_str());
    engine::Director::getInstance()->setRenderer(nullptr);
    GameHost::shutdown();
    return screenshots.failures() + dumps.failures() == 0 ? 0 : 1;
}

// Runs the recorded game of the replay file without drawing and prints its result line.
int watchReplay(const std::string& file) {
    std::string error;
    auto bytes = engine::FileUtils::instance().getFileData(file);
    if (!bytes) return fail("cannot read the replay file \"" + file + "\"");
    auto replay = Replay::decode(std::string(bytes->begin(), bytes->end()), error);
    if (!replay) return fail("replay \"" + file + "\" refused: " + error);
    GameHost::rendererInit(kWindowWidth, kWindowHeight);
    ReplayPlayback playback(std::move(*replay));
    if (!playback.begin(error)) {
        GameHost::shutdown();
        return fail("replay \"" + file + "\" cannot be watched: " + error);
    }
    while (!GameHost::isEnded() && playback.step()) engine::HttpClient::instance().waitUntilIdle();
    std::printf("%s\n", PlayRunner::resultLine().c_str());
    GameHost::shutdown();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> rest = engine::Settings::instance().applyArguments(argc, argv);
    if (!rest.empty()) rest.erase(rest.begin());  // the program name
    HeadlessOptions options;
    std::string error;
    if (!options.parse(rest, error)) return fail(error);
    if (!options.render && !options.screenshots.empty()) return fail("--screenshot needs rendering; drop --no-render");
    if (options.timelineFile) return PlayRunner::printTimeline(*options.timelineFile, stdout);

    TouchScript script;
    if (options.touchesFile && !script.load(*options.touchesFile, error)) return fail(error);
    if (!engine::ProfileHostBridge::installFromSettings(error)) return fail(error);
    if (options.replayFile) return watchReplay(*options.replayFile);
    return runGame(options, script);
}
