#pragma once
// The game's logic grid when a frame is cut into sub-steps: every sub-step is `stepSeconds`
// long and starts at a whole multiple of it on the director's clock (the sum of the frame
// steps the host passed), so the same clock runs the same sub-steps whatever the frame rate.
// Touches come in with their own time, as an age at the end of the frame that takes them in,
// and each is handed out just before the first sub-step that starts at or after its time, in
// the order they came (so a touch is handled at most one sub-step after it happened).
//
// Merging: sub-steps in which nothing falls due run as one update (`stepsToRun`): up to the
// step that holds the game's next event, the next touch or the clock, whichever comes first.
// That is exact only where any number of steps sums exactly, so it is done on a grid of a
// power of two fraction of a second (1/512 s: every sum of steps is a float and a double
// without rounding); on any other grid each sub-step runs on its own. Plain value, owned by
// the Director; render thread only.

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "engine/core/TouchDispatcher.h"

namespace engine {

struct TimedTouch {
    TouchPhase phase = TouchPhase::Began;
    std::vector<TouchPoint> points;
    bool inDesign = false;     // points already in design points (else view coordinates)
    // How long before the end of the frame that takes it in; negative: unknown, at the
    // frame's start (the touch is handled first thing in that frame).
    double secondsAgo = 0;
    double time = 0;           // on the director's clock, set when that frame comes
};

class SubSteps {
public:
    // The longest sub-step the Director accepts, so every touch is handled within it.
    static constexpr double kMaxStepSeconds = 0.01;

    // 0 turns sub-steps off; any other value is kept within (0, kMaxStepSeconds].
    void setStepSeconds(double seconds);
    [[nodiscard]] double stepSeconds() const { return step_; }
    [[nodiscard]] bool on() const { return step_ > 0; }

    void queue(TimedTouch touch) { arriving_.push_back(std::move(touch)); }
    // A frame of `dt` begins: the clock moves to its end and the touches that came since the
    // last frame get their times.
    void beginFrame(double dt);
    // True while a whole sub-step fits before the clock.
    [[nodiscard]] bool stepDue() const;
    // The next touch due before the coming sub-step, taken off the queue.
    std::optional<TimedTouch> takeDueTouch();
    // How many sub-steps the coming update may cover (at least 1, with stepDue true): up to
    // the one that holds an event `secondsToEvent` from the coming step's start (0 or less:
    // the coming step), the next touch waiting, and the last whole step before the clock.
    [[nodiscard]] int64_t stepsToRun(double secondsToEvent) const;
    void stepsDone(int64_t steps) { steps_ += steps; }
    // Merging on (the default) or off: off, every sub-step runs on its own (the plain stepping
    // merging must equal).
    void setMerging(bool on);
    [[nodiscard]] bool merges() const { return merges_; }

    [[nodiscard]] double clock() const { return clock_; }
    [[nodiscard]] double stepStart() const { return static_cast<double>(steps_) * step_; }
    // Where the coming sub-step starts on the clock.
    [[nodiscard]] double stepClock() const { return origin_ + stepStart(); }
    [[nodiscard]] size_t pendingTouches() const { return arriving_.size() + timed_.size(); }
    // Forgets the queued touches and restarts the grid at the clock's current point.
    void clear();

private:
    static constexpr double kEpsilon = 1e-9;
    // An event's step is counted this share of a step early, so rounding can only end a
    // merged update sooner, never past the event.
    static constexpr double kMergeMargin = 0.01;
    // The most sub-steps one update covers (over 30 min at 1/512 s; a float still sums them exactly).
    static constexpr int64_t kMaxMergedSteps = int64_t{1} << 20;
    // The sub-steps, from the coming one, that end before an event `seconds` away is reached,
    // plus the one it falls in; at least 1.
    [[nodiscard]] int64_t stepsWithin(double seconds) const;
    // True while `steps` more whole sub-steps fit before the clock.
    [[nodiscard]] bool fits(int64_t steps) const;
    double step_ = 0;
    bool mergingWanted_ = true;
    bool merges_ = false;  // wanted, and the step is a power of two fraction of a second
    double clock_ = 0;
    double origin_ = 0;  // the clock's value at sub-step 0
    int64_t steps_ = 0;
    std::deque<TimedTouch> arriving_;
    std::deque<TimedTouch> timed_;
};

}  // namespace engine
