#pragma once
// The desktop window around the game: an SDL window (resizable, show-all letterboxing),
// mouse and finger input as touches in window pixels, two keys held as extra fingers at the
// cursor (KeyFingers), Escape / Backspace / Android Back as the Back key, F11 and Alt+Enter
// as full screen on and off (letterboxed like any window size), F12 as a screenshot into the
// working folder, the game's icon (icon.png of the resources), focus loss and regain as the background and foreground handlers, frames of
// real elapsed time at the director's interval (in whole ticks, FrameStepClock, so a replay
// of the game stays small), and screenshots of the window. It drives
// the game only through GameHost. With --play it enters a packaged song, at once or, with a
// game server, once the main menu has registered the player (SongStart), and with --autoplay
// the built-in player plays it; every game's result line goes to standard output as its
// result shows. Owns the window and its renderer.

#include <SDL.h>

#include <map>
#include <memory>
#include <optional>

#include "DesktopOptions.h"
#include "KeyFingers.h"
#include "SongStart.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/platform/HostSettings.h"
#include "engine/render/Renderer.h"
#include "replay/FrameStepClock.h"
#include "replay/ReplayWatcher.h"

// It is the game's HostWindow: full screen and the finger keys chosen in the game apply here.
class DesktopHost : public engine::HostWindow {
public:
    // The longest step one frame may take, so a stalled window does not jump the game ahead.
    static constexpr double kMaxFrameSeconds = 0.25;
    // Printed once the first frame is on screen and input is being read: whatever drives the
    // window from outside waits for this line before it sends input.
    static constexpr const char* kReadyLine = "ready: the window shows the game and takes input";

    explicit DesktopHost(DesktopOptions options);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Opens the window, attaches the renderer and launches the game; false (printed) on failure.
    bool open();
    // Runs frames until the window closes, the game ends or the time is up. The exit code:
    // 0, or 1 when a screenshot could not be saved or the play screen refused the song.
    int run();

private:
    void handle(const SDL_Event& event);
    void handleWindow(const SDL_WindowEvent& event);
    void handleKeyDown(const SDL_KeyboardEvent& event);
    void handleKeyUp(const SDL_KeyboardEvent& event);
    // The cursor in window pixels, for a key touching there: where the last mouse event put it,
    // in event order (the pointer's state now may already be past the key's event), or the
    // pointer's state before the first mouse event.
    engine::Vec2 cursor() const;
    bool isFullScreen() const;
    // F11 / Alt+Enter: the other state, which the game's settings then show.
    void toggleFullScreen();
    // Full screen on or off (letterboxed), back to the earlier window size when off.
    void applyFullScreen(bool on) override;
    // The finger keys, as --keys takes them; refused ones are printed.
    bool applyKeys(const std::string& keys) override;
    // Sets the window's icon from the resources; a missing picture is a warning only.
    void setIcon();
    void handleMouse(engine::TouchPhase phase, int x, int y);
    void handleFinger(engine::TouchPhase phase, const SDL_TouchFingerEvent& finger);
    void sendTouch(engine::TouchPhase phase, int id, engine::Vec2 view);
    void note(const char* what);
    // The --log-frames line of the frame that began at `start` (the one before at `previousStart`).
    void logFrame(Uint64 previousStart, Uint64 start);
    void goToBackground();
    void comeToForeground();
    // Draws the running scene when the director did not (paused), so the window stays whole.
    void redrawIfIdle(unsigned long framesBefore);
    // Saves the screenshots due at the game's time `gameSeconds`, once every answer asked for
    // has arrived: the state a fixed-step host, which waits for each answer, shows at that
    // time, whatever the machine's speed or the network's delay.
    void takeDueScreenshots(double gameSeconds);
    // Writes the state dumps due at `elapsed` real seconds.
    void takeDueDumps(double elapsed);
    // Stops the thread for a --stall that has come (the music plays on meanwhile).
    void stallWhenDue(double elapsed);
    void announceReady();
    // Saves the frame as vonaro-N.png in the working folder, N the first number not taken.
    void saveKeyScreenshot();
    // Starts showing the recorded game of the file; false (printed) when it is refused.
    bool watchReplay(const std::string& file);
    // Enters the --play song once it is due (SongStart); false (printed) when it is refused.
    bool enterSongWhenDue();
    // Prints the result line of a game that ended since the last frame.
    static void printNewResult();

    DesktopOptions options_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<engine::Renderer> renderer_;
    std::unique_ptr<ReplayWatcher> watcher_;  // while a recorded game is shown
    SongStart songStart_;
    FrameStepClock frameClock_{kMaxFrameSeconds};
    double gameSeconds_ = 0.0;  // the sum of the steps the game has been given
    Uint32 eventTicks_ = 0;  // the timestamp of the event being handled
    KeyFingers keyFingers_;
    std::optional<engine::Vec2> lastCursor_;
    std::map<SDL_FingerID, int> fingers_;  // SDL finger -> touch id (the mouse is 0, then the keys)
    int nextFingerId_ = KeyFingers::kFirstTouchId + int(KeyFingers::kKeyCount);
    int windowedWidth_ = 0;  // the window's size before full screen
    int windowedHeight_ = 0;
    bool mouseDown_ = false;
    bool inBackground_ = false;
    bool quit_ = false;
    bool launched_ = false;
    bool readyAnnounced_ = false;
    bool keyScreenshotDue_ = false;
    int failures_ = 0;
    unsigned long framesLogged_ = 0;
};
