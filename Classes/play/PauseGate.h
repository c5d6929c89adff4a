#pragma once
// When the play screen's menu button and Back key open the pause panel, without a screen:
// whether the game is paused, whether the menu button is allowed, and whether the result is
// shown (under it the menu button stays refused, also after a pause panel opened over the
// result is closed). Plain values; the screen pauses, resumes and shows the panels.

class PauseGate {
public:
    // A new game: running, the menu button allowed, no result.
    void reset() { *this = PauseGate(); }

    // The menu button: opens the pause panel when allowed and not paused, and is refused
    // from then until allowed again.
    bool menuOpens();
    // The Back key: opens the pause panel whenever the game is not paused, also over the result.
    [[nodiscard]] bool backOpens() const { return !paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    // A panel allows or refuses the menu button; while the result is shown it stays refused.
    void setAllowed(bool allowed) { allowed_ = allowed && !resultShown_; }
    // The result is shown: the menu button is refused for good.
    void showResult();

    [[nodiscard]] bool isPaused() const { return paused_; }
    [[nodiscard]] bool isAllowed() const { return allowed_; }

private:
    bool paused_ = false;
    bool allowed_ = true;
    bool resultShown_ = false;
};
