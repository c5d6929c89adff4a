// vonaro-headless: runs the game in fixed frames (1/60 s unless --fps says) without a window, for demos,
// end-to-end tests and benchmarks. `vonaro-headless --help` prints the command line.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "HeadlessOptions.h"
#include "SettingsFlags.h"
#include "SongArgument.h"
#include "SongStart.h"
#include "TimingFlags.h"
#include "TouchScript.h"
#include "app/GameHost.h"
#include "app/StateDump.h"
#include "engine/backends/ImageCodecs.h"
#include "engine/backends/TtfTextRasteriser.h"
#include "engine/director/Director.h"
#include "engine/director/ProfileHostBridge.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "engine/render/Renderer.h"
#include "net/SongDownloader.h"
#include "play/AutoPlayer.h"
#include "play/GameScene.h"
#include "play/PlayRunner.h"
#include "replay/ReplayPlayback.h"
#include "replay/ReplayStore.h"

namespace {

constexpr double kDefaultSeconds = 600;
constexpr std::chrono::milliseconds kDownloadWait{120000};
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 480;

constexpr const char* kProgram = "vonaro-headless";
constexpr const char* kSummary =
    "Runs the game without a window in fixed frames (1/60 s, or --fps): to the main menu, or straight into a\n"
    "song with --play. At the end it prints one line on standard output: \"result: score=N\n"
    "max_combo=N misses=N medals=G,C,H win=0|1 notes=N\", or \"result: none\" when no game ended.";

void say(const std::string& message) { std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str()); }

// Writes each requested file (a screenshot, a state dump) once its time has come.
class TimedFileWriter {
public:
    using Write = std::function<bool(const std::string& file, double now)>;

    TimedFileWriter(const char* what, Write write, std::vector<TimedFile> requests)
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
        for (const TimedFile& r : requests_) {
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
    std::vector<TimedFile> requests_;
    int failures_ = 0;
};

// Runs the frames; a song the play screen refuses, or a bad line of touches read from standard
// input, ends the run as a refused command line.
int runGame(const CommandLine& line, const HeadlessOptions& options, const std::optional<std::string>& song,
            TouchScript& script) {
    std::unique_ptr<engine::Renderer> renderer;
    if (options.render) {
        renderer = engine::Renderer::createSoftware(kWindowWidth, kWindowHeight);
        if (!renderer) {
            say("cannot create the software renderer");
            return 1;
        }
    }
    GameHost::rendererInit(kWindowWidth, kWindowHeight);
    engine::Director::getInstance()->setRenderer(renderer.get());
    if (song) {
        const auto row = PlayRunner::findPackagedSong(*song);
        const std::string title = row && row->size() > 1 ? (*row)[1] + " (" + *song + ")" : *song;
        say("playing " + title + (options.autoplay ? " with the built-in player" : ""));
    }
    // Before the first song is entered: its replay records the sub-step the game runs on.
    if (options.exactTouchTimes) engine::Director::getInstance()->setSubStepSeconds(GameHost::kSubStepSeconds);
    // With a game server the song is entered as a player reaches it (SongStart).
    SongStart songStart(song);
    std::string refusal;  // why the play screen refused the song, or the touches' bad line
    songStart.enterWhenDue(refusal);

    TimedFileWriter screenshots(
        "screenshot", [&renderer](const std::string& file, double) { return renderer->saveScreenshot(file); },
        options.screenshots);
    TimedFileWriter dumps("dump", &StateDump::writeFile, options.dumps);
    const double frameSeconds = 1.0 / options.fps;
    script.setExactTimes(options.exactTouchTimes);
    const double limit = options.seconds.value_or(kDefaultSeconds);
    double now = 0;
    for (long frame = 0; !GameHost::isEnded(); ++frame) {
        now = static_cast<double>(frame) * frameSeconds;
        if (now >= limit - 1e-9) break;
        // Without a time limit the run ends with the first result.
        if (song && !options.seconds && GameScene::lastResult()) break;
        if (!refusal.empty()) break;
        if (!songStart.enterWhenDue(refusal)) break;
        std::string scriptError;
        if (!script.dispatchDue(options.exactTouchTimes ? now + frameSeconds : now, scriptError)) {
            refusal = scriptError;
            break;
        }
        GameHost::frame(static_cast<float>(frameSeconds));
        // Server answers take no game time: each is ready by the next frame on every run.
        engine::HttpClient::instance().waitUntilIdle();
        // And the size checks of a chosen song's files, like the server answers they are.
        SongDownloader::waitForSizeChecks(kDownloadWait);
        // So do song downloads: a scripted tour finds the song downloaded at the same frame.
        // A download waiting for the screen to take a stopped one's end report goes on after
        // the next frame. While touches still come from standard input, their writer sets
        // the pace instead: a download then runs beside the frames, as on a device.
        if (!script.following()) SongDownloader::waitUntilSettled(kDownloadWait);
        // Again every frame: a restarted game is a new screen content without the player.
        if (options.autoplay) AutoPlayer::attachToRunningScene();
        if (renderer) screenshots.takeDue(now + frameSeconds);
        dumps.takeDue(now + frameSeconds);
    }
    if (!refusal.empty()) {
        engine::Director::getInstance()->setRenderer(nullptr);
        GameHost::shutdown();
        return line.refuse(refusal);
    }
    screenshots.reportMissed(now);
    dumps.reportMissed(now);
    std::printf("%s\n", PlayRunner::resultLine().c_str());
    engine::Director::getInstance()->setRenderer(nullptr);
    GameHost::shutdown();
    return screenshots.failures() + dumps.failures() == 0 ? 0 : 1;
}

// Says why a replay cannot be watched; the exit status of a refused file.
int refuseReplay(const std::string& message) {
    say(message);
    return 2;
}

// Runs the recorded game of the replay file without drawing and prints its result line.
int watchReplay(const std::string& file) {
    std::string error;
    auto replay = ReplayStore::load(file, error);
    if (!replay) return refuseReplay(error);
    GameHost::rendererInit(kWindowWidth, kWindowHeight);
    ReplayPlayback playback(std::move(*replay));
    if (!playback.begin(error)) {
        GameHost::shutdown();
        return refuseReplay("replay \"" + file + "\" cannot be watched: " + error);
    }
    while (!GameHost::isEnded() && playback.step()) engine::HttpClient::instance().waitUntilIdle();
    std::printf("%s\n", PlayRunner::resultLine().c_str());
    GameHost::shutdown();
    return 0;
}

// The exit status of a run that went as far as the game: GameHost::shutdown has flushed the
// replays, and settings and user data are written as they change, so only the standard streams
// are left to flush. The process then ends without running the static destructors: the memory,
// the open files and any thread still running are the system's to take back, which is quicker
// than freeing them one by one. Sanitizer builds end normally, so that their leak check sees
// the whole run.
int endAfterRun(int status) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return status;
#else
    std::fflush(nullptr);
    std::_Exit(status);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    engine::installImageCodecs();
    engine::installTtfText();
    SettingsFlags::setQuietLog();
    SettingsFlags::useInstalledResources();
    // Silent unless sound is asked for (--audio sdl, VONARO_AUDIO=sdl): only then does the SDL
    // audio module load, and SDL with it.
    if (!std::getenv("VONARO_AUDIO")) engine::Settings::instance().setAudioBackend(engine::AudioBackendKind::Null);
    HeadlessOptions options;
    CommandLine line(kProgram, kSummary);
    options.addFlags(line);
    SettingsFlags::addTo(line);
    TimingFlags::addTo(line);
    line.addNote(SongArgument::kHelp);
    switch (line.parse(argc, argv)) {
        case CommandLine::Outcome::Help: return 0;
        case CommandLine::Outcome::Refused: return CommandLine::kUsageExit;
        case CommandLine::Outcome::Run: break;
    }
    std::string error;
    if (!options.consistent(error)) return line.refuse(error);
    if (options.timelineSong) {
        std::string path;
        if (!SongArgument::dataFile(*options.timelineSong, path, error)) return line.refuse(error);
        return PlayRunner::printTimeline(path, stdout);
    }
    std::optional<std::string> song;
    if (options.playSong) {
        song.emplace();
        if (!SongArgument::packagedName(*options.playSong, *song, error)) return line.refuse(error);
    }
    TouchScript script;
    if (options.touchesFile == "-") {
        script.follow(std::cin, "standard input");
    } else if (options.touchesFile && !script.load(*options.touchesFile, error)) {
        return line.refuse(error);
    }
    if (!engine::ProfileHostBridge::installFromSettings(error)) return line.refuse(error);
    if (options.replayFile) return endAfterRun(watchReplay(*options.replayFile));
    return endAfterRun(runGame(line, options, song, script));
}
