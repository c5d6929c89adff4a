#pragma once
// Keeps the game's clock on the music while a song plays. The host passes each frame's step
// of its own clock through `frameStep`; while locked, the step returned is the one that brings
// the director's clock to where the music is: the song's start on the director's clock, plus
// the music the listener has heard (AudioEngine::getMusicClock), less the offset; with
// sub-steps, the last one run is the one that ends nearest to that. Between the
// music clock's readings the fitted clock fills in; without a device clock (null backend,
// headless host) the host's own steps stand in for the music, so a run stays deterministic
// and only the offset moves the notes; with no device clock and no offset the step passes
// unchanged. The step is never negative: a clock ahead of the music waits for it (a frame of
// 0), one behind catches up in one longer frame, which the director cuts into sub-steps.
// Process-wide; render thread only.

#include <optional>

class MusicLock {
public:
    static MusicLock& instance();

    // The song's time 0 is where the director's update being run brings the game
    // (Director::getLogicClock); `offsetMs` as AudioOffset.
    void start(int offsetMs);
    // The game paused: frames pass unchanged until resume, which takes up the music again
    // from where it stands.
    void pause();
    void resume();
    void stop();
    [[nodiscard]] bool locked() const { return locked_; }
    [[nodiscard]] bool paused() const { return paused_; }

    // The director step for a frame of `frameSeconds` of the host's own clock.
    float frameStep(float frameSeconds);

    // For the state dump: the music clock the last frame followed (none before a reading or
    // when not locked) and the offset in force.
    [[nodiscard]] std::optional<double> lastMusicSeconds() const { return lastMusic_; }
    [[nodiscard]] int offsetMs() const { return offsetMs_; }

private:
    MusicLock() = default;
    // The music heard since the start: the device's clock, or the host's own steps.
    [[nodiscard]] double musicNow();

    bool locked_ = false;
    bool paused_ = false;
    int offsetMs_ = 0;
    double anchor_ = 0;   // the director's clock when the music heard was 0, offset included
    double ownClock_ = 0;  // the host's steps since the start, while not paused
    bool deviceClock_ = false;  // the last frame followed a device's clock
    std::optional<double> lastMusic_;
};
