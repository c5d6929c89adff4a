#pragma once
// Plays a recorded game again on the play screen: sets the random generator to its recorded
// state, enters the screen with the recorded song row (as the song chooser would), checks
// that the game data file is the recorded one, then runs the recorded frames one by one with
// their touches. The screen is in watching mode meanwhile: it saves no grade and no replay.
// The caller drives `step` (a host once a frame, the verifier in a loop). The director's
// sub-step is the recorded one while it lives (each recorded sub-step then runs as one), and
// restored after.

#include <functional>
#include <optional>
#include <string>

#include "engine/base/Ref.h"
#include "replay/Replay.h"

namespace engine { class Node; }
class ReplayFinger;

class ReplayPlayback {
public:
    explicit ReplayPlayback(Replay replay);
    ~ReplayPlayback();
    ReplayPlayback(const ReplayPlayback&) = delete;
    ReplayPlayback& operator=(const ReplayPlayback&) = delete;

    // Enters the play screen; false with `error` when the song is refused or its game data
    // file differs from the recorded one.
    bool begin(std::string& error);
    // Runs the next recorded frame; false once every frame has run.
    bool step();
    [[nodiscard]] bool finished() const { return nextFrame_ >= replay_.frames.size(); }
    // begin, then every frame.
    bool run(std::string& error);

    [[nodiscard]] const Replay& replay() const { return replay_; }
    // The time step of the frame `step` runs next (0 once finished).
    [[nodiscard]] float nextFrameSeconds() const { return finished() ? 0.f : replay_.frames[nextFrame_]; }
    // Called with every recorded touch batch just before it is sent.
    void setTouchListener(std::function<void(const ReplayTouch&)> listener) { touchListener_ = std::move(listener); }
    // The play screen being watched, after a successful begin.
    [[nodiscard]] engine::Node* screen() const;
    // The touches of the frame being run, for a host that draws them.
    [[nodiscard]] const std::vector<engine::TouchPoint>& lastPoints() const { return lastPoints_; }

private:
    void dispatchUntil(size_t frame, bool inFrame);

    Replay replay_;
    size_t nextFrame_ = 0;
    size_t nextTouch_ = 0;
    engine::RefPtr<ReplayFinger> finger_;
    std::vector<engine::TouchPoint> lastPoints_;
    std::function<void(const ReplayTouch&)> touchListener_;
    std::optional<double> subStepsBefore_;  // the director's sub-steps, restored at the end
};
