// vonaro-headless: runs the game in fixed 1/60 s frames without a window, for demos,
// end-to-end tests and benchmarks. See HeadlessOptions.h for the command line.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessOptions.h"
#include "TouchScript.h"
#include "app/GameHost.h"
#include "engine/core/Director.h"
#include "engine/platform/ProfileHostBridge.h"
#include "engine/platform/Settings.h"
#include "engine/render/Renderer.h"
#include "play/AutoPlayer.h"
#include "play/GameScene.h"
#include "play/PlayRunner.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60;
constexpr double kDefaultSeconds = 600;
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 480;

int fail(const std::string& message) {
    std::fprintf(stderr, "vonaro-headless: %s\n", message.c_str());
    std::fprintf(stderr,
                 "usage: vonaro-headless [--play SONG] [--autoplay] [--seconds S] [--no-render]\n"
                 "                       [--screenshot T:FILE]... [--touches FILE] [--timeline DATAFILE]\n");
    return 2;
}

// Saves each requested screenshot once its time has come.
class ScreenshotTaker {
public:
    ScreenshotTaker(engine::Renderer* renderer, std::vector<ScreenshotRequest> requests)
        : renderer_(renderer), requests_(std::move(requests)) {}

    void takeDue(double now) {
        for (auto it = requests_.begin(); it != requests_.end();) {
            if (it->time > now + 1e-9) { ++it; continue; }
            if (!renderer_->saveScreenshot(it->file)) failures_++;
            else std::fprintf(stderr, "vonaro-headless: saved %s at %.2f s\n", it->file.c_str(), now);
            it = requests_.erase(it);
        }
    }
    // Requests whose time never came count as failures, each named on stderr.
    void reportMissed(double endedAt) {
        for (const ScreenshotRequest& r : requests_) {
            std::fprintf(stderr, "vonaro-headless: screenshot %s at %.2f s not taken: the run ended at %.2f s\n",
                         r.file.c_str(), r.time, endedAt);
            ++failures_;
        }
        requests_.clear();
    }
    [[nodiscard]] int failures() const { return failures_; }

private:
    engine::Renderer* renderer_;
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
    if (options.playSong && !PlayRunner::enterPackagedSong(*options.playSong)) {
        GameHost::shutdown();
        return fail("no packaged song \"" + *options.playSong + "\" (see " + PlayRunner::kPackagedSongs + ")");
    }

    ScreenshotTaker screenshots(renderer.get(), options.screenshots);
    bool playerAttached = false;
    const double limit = options.seconds.value_or(kDefaultSeconds);
    double now = 0;
    for (long frame = 0; !GameHost::isEnded(); ++frame) {
        now = frame * kFrameSeconds;
        if (now >= limit - 1e-9) break;
        if (options.playSong && GameScene::lastResult()) break;  // the result record is made
        script.dispatchDue(now);
        GameHost::frame(static_cast<float>(kFrameSeconds));
        if (options.autoplay && !playerAttached) playerAttached = AutoPlayer::attachToRunningScene();
        if (renderer) screenshots.takeDue(now + kFrameSeconds);
    }
    screenshots.reportMissed(now);
    std::printf("%s\n", PlayRunner::resultLine().c_str());
    engine::Director::getInstance()->setRenderer(nullptr);
    GameHost::shutdown();
    return screenshots.failures() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> rest = engine::Settings::instance().applyArguments(argc, argv);
    if (!rest.empty()) rest.erase(rest.begin());  // the program name
    HeadlessOptions options;
    std::string error;
    if (!options.parse(rest, error)) return fail(error);
    if (!options.render && !options.screenshots.empty()) return fail("--screenshot needs rendering; drop --no-render");
    if (options.autoplay && !options.playSong) return fail("--autoplay needs --play SONG");
    if (options.timelineFile) return PlayRunner::printTimeline(*options.timelineFile, stdout);

    TouchScript script;
    if (options.touchesFile && !script.load(*options.touchesFile, error)) return fail(error);
    if (!engine::ProfileHostBridge::installFromSettings(error)) return fail(error);
    return runGame(options, script);
}
