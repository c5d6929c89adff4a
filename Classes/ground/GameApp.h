#pragma once
// The application object: launch (design resolution, screen metrics, transfer library,
// sounds, first screen), the background and foreground handlers, the menu sounds, and
// ChangeScene, the only way one screen replaces another, through the screen table the top of
// the game hands it (useScreens). GameHost creates the one instance at the first renderer
// initialisation; it lives until the process ends. Render thread only.

#include "engine/core/Application.h"
#include "ground/ScreenTable.h"
#include "ground/StringTable.h"

class GameApp : public engine::Application {
public:
    static constexpr const char* kBgMusic = "bg_music.mp3";
    static constexpr const char* kButtonEffect = "button_effect.mp3";
    // The volumes until the player keeps others (PlayerSettings).
    static constexpr float kEffectsVolume = 0.8f;
    static constexpr float kMusicVolume = 0.7f;
    // libcurl's global initialisation flags: every feature.
    static constexpr long kTransferInitAll = 3;
    static constexpr double kFrameInterval = 1.0 / 60;
    static constexpr const char* kLaunchLogLine = "============main menu================";

    GameApp() = default;
    ~GameApp() override;

    bool applicationDidFinishLaunching() override;
    // Stops the animation loop, then pauses the menu music.
    void applicationDidEnterBackground() override;
    // Starts the animation loop, then resumes the menu music.
    void applicationWillEnterForeground() override;

    // Plays the menu music looped unless music is already playing.
    static void playBgMusic();
    // Stops the music and releases its data.
    static void stopBgMusic();
    static void playButtonEffect();

    // The screens ChangeScene shows from now on, and what the launch does before the first;
    // process-wide, kept until the next call. Until then ChangeScene changes nothing.
    static void useScreens(ScreenTable table);
    // One frame of `dt` seconds of the host's clock: the director's main loop, stepped by the
    // music instead while a song plays (MusicLock).
    static void frame(float dt);

    // Switches to a screen that takes no rows (1, 4, 18, 19, 20). Any other number does nothing.
    static void ChangeScene(int sceneId);
    // Switches to a screen that is given rows (2, 5, 6, 8, 10, 13, 17); the screen gets its
    // own copy. Any other number does nothing.
    static void ChangeScene(int sceneId, StringTable rows);
    // The number of the screen running now (the scene of screen N carries tag N), or
    // kNoScene when the running scene (if any) was not entered through ChangeScene.
    static constexpr int kNoScene = 0;
    static int runningSceneId();
};
