#pragma once
// The plain functions every host calls to drive the game: the JNI entry points, the desktop
// window and the headless runner all go through these, on their rendering thread, so every
// host drives the game the same way. GameHost owns the one GameApp of the process.

#include <vector>

#include "engine/core/TouchDispatcher.h"

class GameApp;

namespace GameHost {

// The sub-step of hosts that handle touches at their own time (the window, the phone, the
// headless host with --touch-time exact): every touch is handled within this of its time
// (1.95 ms, two ticks of a replay, so each sub-step is stored in a byte); with the music the
// game's clock is then within half of it of the music heard.
constexpr double kSubStepSeconds = 1.0 / 512;

// The drawing surface was created with this size (window pixels). The first call of the
// process sets the frame size, creates the GameApp and launches it; a later call (the
// graphics context was lost and recreated) creates nothing and relaunches nothing: it takes
// the new surface size and restores the graphics state (textures reloaded, the notification
// "event_come_to_foreground" posted).
void rendererInit(int width, int height);

// One frame of `dt` seconds of the host's clock (the director's main loop); while a song
// plays the step follows the music instead (MusicLock).
void frame(float dt);

// Touches in view coordinates (window pixels, y down), each with the host's id, that happened
// `secondsAgo` before the end of the next frame: with the director's sub-steps on, each is
// handled at its own time; otherwise at once. kUnknownTime: at the start of the next frame.
constexpr double kUnknownTime = -1;
void touches(engine::TouchPhase phase, const std::vector<engine::TouchPoint>& points, double secondsAgo = kUnknownTime);

void backKey();

// The game goes to the background / comes back (the application's handlers). Ignored
// before the first rendererInit.
void pause();
void resume();

// True once the game has ended (the director ran its last frame); the host then closes.
bool isEnded();

// The host's part after a host-driven game finished or was left (the host bridge's take-over),
// for a host without screens of its own: with GlobalData::useSDK 1 the main menu comes back.
void returnToMainMenuAfterHost();

// The application, or null before the first rendererInit.
GameApp* application();

// Releases the application and the director's scene, timers and handlers, so that a host
// exits cleanly and a test starts the next launch from scratch; returns once every replay
// saved is written (as pause does too).
void shutdown();

}  // namespace GameHost
