#include "DesktopHost.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/GameHost.h"
#include "app/StateDump.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/graphics/Image.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "engine/render/WindowTarget.h"
#include "ground/MusicLock.h"
#include "play/AutoPlayer.h"
#include "play/GameScene.h"
#include "play/PlayRunner.h"
#include "replay/ReplayStore.h"

namespace {

constexpr const char* kTitle = "Vonaro";
constexpr int kMouseTouchId = 0;
constexpr const char* kIconPicture = "icon.png";

void say(const char* format, const char* detail) {
    std::fprintf(stderr, "vonaro: ");
    std::fprintf(stderr, format, detail);
    std::fprintf(stderr, "\n");
}

double seconds(Uint64 ticks) { return double(ticks) / double(SDL_GetPerformanceFrequency()); }

// Runs `act` on each entry whose time has come by `now` and drops it, in order.
template <class Entry, class Act>
void takeDue(std::vector<Entry>& entries, double now, Act act) {
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->time > now) {
            ++it;
            continue;
        }
        act(*it);
        it = entries.erase(it);
    }
}

const char* phaseName(engine::TouchPhase phase) {
    switch (phase) {
        case engine::TouchPhase::Began: return "began";
        case engine::TouchPhase::Moved: return "moved";
        case engine::TouchPhase::Ended: return "ended";
        case engine::TouchPhase::Cancelled: return "cancelled";
    }
    return "?";
}

}  // namespace

DesktopHost::DesktopHost(DesktopOptions options)
    : options_(std::move(options)),
      songStart_(options_.playSong),
      keyFingers_(options_.fingerKeys,
                  [this](engine::TouchPhase phase, int id, engine::Vec2 view) { sendTouch(phase, id, view); }) {}

DesktopHost::~DesktopHost() {
    engine::HostSettings::instance().detach(this);
    engine::Director::getInstance()->setRenderer(nullptr);
    if (launched_) GameHost::shutdown();
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

bool DesktopHost::open() {
    // Fingers come as finger events only, and the mouse as mouse events only.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        say("cannot start SDL video: %s (without a display, vonaro-headless runs the game)", SDL_GetError());
        return false;
    }
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width, options_.height,
                               SDL_WINDOW_RESIZABLE);
    if (!window_) {
        say("cannot open a window: %s", SDL_GetError());
        return false;
    }
    setIcon();
    renderer_ = engine::WindowTarget::createRenderer(window_);
    if (!renderer_) {
        say("cannot draw into the window: %s", SDL_GetError());
        return false;
    }
    engine::Director::getInstance()->setRenderer(renderer_.get());
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    engine::HostSettings::instance().attach(this);
    GameHost::rendererInit(w, h);
    engine::Director::getInstance()->setSubStepSeconds(GameHost::kSubStepSeconds);
    launched_ = true;
    if (options_.playSong) return enterSongWhenDue();
    return !options_.replayFile || watchReplay(*options_.replayFile);
}

bool DesktopHost::enterSongWhenDue() {
    std::string refusal;
    if (songStart_.enterWhenDue(refusal)) return true;
    say("%s", refusal.c_str());
    return false;
}

void DesktopHost::printNewResult() {
    if (!GameScene::lastResult()) return;
    std::printf("%s\n", PlayRunner::resultLine().c_str());
    std::fflush(stdout);
    GameScene::clearLastResult();
}

bool DesktopHost::watchReplay(const std::string& file) {
    std::string error;
    auto replay = ReplayStore::load(file, error);
    if (replay) {
        watcher_ = std::make_unique<ReplayWatcher>(std::move(*replay));
        if (watcher_->begin(error)) return true;
        watcher_.reset();
    }
    say("%s", error.c_str());
    return false;
}

int DesktopHost::run() {
    const Uint64 start = SDL_GetPerformanceCounter();
    Uint64 last = start;
    while (!quit_ && !GameHost::isEnded()) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(event);
        if (quit_) break;
        if (!enterSongWhenDue()) {
            ++failures_;
            break;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        const double elapsed = seconds(now - start);
        if (options_.seconds && elapsed >= *options_.seconds) break;
        // While a song plays a stall's whole time is passed on: the director catches up in
        // sub-steps, so the notes are back with the music at the next frame.
        const float dt = frameClock_.step(seconds(now - last), MusicLock::instance().locked());
        const Uint64 before = last;
        last = now;
        gameSeconds_ += double(dt);

        const unsigned long framesBefore = renderer_->framesRendered();
        if (watcher_) watcher_->frame(dt);
        else GameHost::frame(dt);
        printNewResult();
        if (GameHost::isEnded()) break;
        // Again every frame: a restarted game is a new screen without the player.
        if (options_.autoplay) AutoPlayer::attachToRunningScene();
        redrawIfIdle(framesBefore);
        takeDueScreenshots(gameSeconds_);
        takeDueDumps(elapsed);
        stallWhenDue(elapsed);
        if (keyScreenshotDue_) saveKeyScreenshot();
        renderer_->present();
        announceReady();
        if (options_.logFrames) logFrame(before, now);

        const double rest = engine::Director::getInstance()->getAnimationInterval() -
                            seconds(SDL_GetPerformanceCounter() - now);
        if (rest > 0) SDL_Delay(Uint32(rest * 1000));
    }
    for (const TimedFile& shot : options_.screenshots) {
        say("screenshot %s was not taken: the window closed first", shot.file.c_str());
        ++failures_;
    }
    return failures_ == 0 ? 0 : 1;
}

void DesktopHost::handle(const SDL_Event& event) {
    eventTicks_ = event.common.timestamp;
    switch (event.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_WINDOWEVENT: handleWindow(event.window); break;
        case SDL_APP_WILLENTERBACKGROUND: goToBackground(); break;
        case SDL_APP_DIDENTERFOREGROUND: comeToForeground(); break;
        case SDL_KEYDOWN: handleKeyDown(event.key); break;
        case SDL_KEYUP: handleKeyUp(event.key); break;
        case SDL_MOUSEBUTTONDOWN:
            lastCursor_ = engine::Vec2{float(event.button.x), float(event.button.y)};
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
                handleMouse(engine::TouchPhase::Began, event.button.x, event.button.y);
            break;
        case SDL_MOUSEMOTION:
            lastCursor_ = engine::Vec2{float(event.motion.x), float(event.motion.y)};
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                handleMouse(engine::TouchPhase::Moved, event.motion.x, event.motion.y);
                keyFingers_.move({float(event.motion.x), float(event.motion.y)});
            }
            break;
        case SDL_MOUSEBUTTONUP:
            lastCursor_ = engine::Vec2{float(event.button.x), float(event.button.y)};
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
                handleMouse(engine::TouchPhase::Ended, event.button.x, event.button.y);
            break;
        case SDL_FINGERDOWN: handleFinger(engine::TouchPhase::Began, event.tfinger); break;
        case SDL_FINGERMOTION: handleFinger(engine::TouchPhase::Moved, event.tfinger); break;
        case SDL_FINGERUP: handleFinger(engine::TouchPhase::Ended, event.tfinger); break;
        default: break;
    }
}

void DesktopHost::handleWindow(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            lastCursor_.reset();  // the window moved under the pointer: ask where it is now
            engine::Director::getInstance()->setFrameSize(float(event.data1), float(event.data2));
            if (options_.logInput) {
                std::fprintf(stderr, "vonaro: window size %dx%d\n", event.data1, event.data2);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            keyFingers_.cancelAll();
            goToBackground();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: comeToForeground(); break;
        default: break;
    }
}

void DesktopHost::handleKeyDown(const SDL_KeyboardEvent& event) {
    const SDL_Scancode key = event.keysym.scancode;
    if (keyFingers_.press(key, cursor()) || event.repeat) return;
    const bool alt = (event.keysym.mod & KMOD_ALT) != 0;
    if (key == SDL_SCANCODE_F11 || (alt && (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER))) {
        toggleFullScreen();
    } else if (key == SDL_SCANCODE_ESCAPE || key == SDL_SCANCODE_BACKSPACE || key == SDL_SCANCODE_AC_BACK) {
        note("back key");
        GameHost::backKey();
    } else if (key == SDL_SCANCODE_F12) {
        keyScreenshotDue_ = true;
    }
}

void DesktopHost::handleKeyUp(const SDL_KeyboardEvent& event) { keyFingers_.release(event.keysym.scancode, cursor()); }

engine::Vec2 DesktopHost::cursor() const {
    if (lastCursor_) return *lastCursor_;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    return {float(x), float(y)};
}

bool DesktopHost::isFullScreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void DesktopHost::toggleFullScreen() {
    applyFullScreen(!isFullScreen());
    engine::HostSettings::instance().noteFullScreen(isFullScreen());
}

void DesktopHost::applyFullScreen(bool on) {
    const bool full = isFullScreen();
    if (full == on) return;
    if (!full) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        say("cannot change to or from full screen: %s", SDL_GetError());
        return;
    }
    // Back in a window, the size it had before: not every window manager restores it.
    if (!on) SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    note(on ? "full screen on" : "full screen off");
}

bool DesktopHost::applyKeys(const std::string& keys) {
    KeyFingers::Keys parsed{};
    std::string refusal;
    if (!DesktopOptions::parseKeys(keys, parsed, refusal)) {
        say("%s", refusal.c_str());
        return false;
    }
    keyFingers_.setKeys(parsed);
    return true;
}

void DesktopHost::setIcon() {
    const std::string path = engine::Settings::instance().resourcesDir() + kIconPicture;
    engine::Image icon;
    std::string error;
    if (!icon.initWithFile(path, engine::ImageFormat::Png, &error)) {
        engine::logWarning("vonaro: the window has no icon: %s: %s", path.c_str(), error.c_str());
        return;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels().data(), icon.width(), icon.height(), 32,
                                                              icon.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        engine::logWarning("vonaro: the window has no icon: %s", SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
    note("icon set");
}

void DesktopHost::handleMouse(engine::TouchPhase phase, int x, int y) {
    if (phase == engine::TouchPhase::Began) mouseDown_ = true;
    else if (!mouseDown_) return;  // a move without a pressed button is no touch
    if (phase == engine::TouchPhase::Ended) mouseDown_ = false;
    sendTouch(phase, kMouseTouchId, {float(x), float(y)});
}

void DesktopHost::handleFinger(engine::TouchPhase phase, const SDL_TouchFingerEvent& finger) {
    auto it = fingers_.find(finger.fingerId);
    if (phase == engine::TouchPhase::Began && it == fingers_.end())
        it = fingers_.emplace(finger.fingerId, nextFingerId_++).first;
    if (it == fingers_.end()) return;  // moves or ends of a finger that never began here
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const int id = it->second;
    if (phase == engine::TouchPhase::Ended) fingers_.erase(it);
    sendTouch(phase, id, {finger.x * float(w), finger.y * float(h)});
}

void DesktopHost::sendTouch(engine::TouchPhase phase, int id, engine::Vec2 view) {
    if (options_.logInput) {
        const engine::Vec2 design = engine::Director::getInstance()->convertToGL(view);
        std::fprintf(stderr, "vonaro: touch %s %d at %.0f,%.0f (design %.1f,%.1f)\n", phaseName(phase), id,
                     double(view.x), double(view.y), double(design.x), double(design.y));
    }
    // The event's own time (milliseconds of SDL's clock): the game handles it at that time.
    const Uint32 ticks = SDL_GetTicks();
    const double secondsAgo = ticks >= eventTicks_ ? (ticks - eventTicks_) / 1000.0 : 0.0;
    GameHost::touches(phase, {{id, view}}, secondsAgo);
}

void DesktopHost::logFrame(Uint64 previousStart, Uint64 start) {
    ++framesLogged_;
    std::fprintf(stderr, "vonaro: frame %lu: %.3f ms of work, %.3f ms since the last\n", framesLogged_,
                 seconds(SDL_GetPerformanceCounter() - start) * 1000.0, seconds(start - previousStart) * 1000.0);
}

void DesktopHost::note(const char* what) {
    if (options_.logInput) say("%s", what);
}

void DesktopHost::goToBackground() {
    if (inBackground_) return;
    inBackground_ = true;
    note("background");
    GameHost::pause();
}

void DesktopHost::comeToForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    note("foreground");
    GameHost::resume();
}

void DesktopHost::redrawIfIdle(unsigned long framesBefore) {
    if (renderer_->framesRendered() != framesBefore) return;
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) renderer_->renderFrame(*scene);
}

void DesktopHost::announceReady() {
    if (readyAnnounced_) return;
    readyAnnounced_ = true;
    say("%s", kReadyLine);
}

void DesktopHost::saveKeyScreenshot() {
    keyScreenshotDue_ = false;
    std::string file;
    for (int n = 1; file.empty() || std::filesystem::exists(file); ++n) file = "vonaro-" + std::to_string(n) + ".png";
    if (renderer_->saveScreenshot(file)) say("saved %s", file.c_str());
}

void DesktopHost::takeDueScreenshots(double gameSeconds) {
    if (options_.screenshots.empty() || !engine::HttpClient::instance().isIdle()) return;
    takeDue(options_.screenshots, gameSeconds, [this](const TimedFile& shot) {
        if (renderer_->saveScreenshot(shot.file)) say("saved %s", shot.file.c_str());
        else ++failures_;
    });
}

void DesktopHost::takeDueDumps(double elapsed) {
    takeDue(options_.dumps, elapsed, [this, elapsed](const TimedFile& dump) {
        if (StateDump::writeFile(dump.file, elapsed)) say("saved %s", dump.file.c_str());
        else ++failures_;
    });
}

void DesktopHost::stallWhenDue(double elapsed) {
    takeDue(options_.stalls, elapsed, [](const DesktopOptions::Stall& stall) {
        say("stalling the window for %s s", std::to_string(stall.seconds).c_str());
        SDL_Delay(static_cast<Uint32>(stall.seconds * 1000));
    });
}
