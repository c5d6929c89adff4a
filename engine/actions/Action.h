#pragma once
// Base classes of actions. An action runs on one target (a node), driven by the ActionManager:
// `startWithTarget` when it is run, `step(dt)` once per frame from the frame after, `stop`
// when it finishes or is stopped. Finite actions do their work in `update(t)` with t in
// [0, 1]; containers (Sequence, Spawn, Repeat, RepeatForever) drive their children through
// startWithTarget / update(t) / stop alone, so a custom action derives from ActionInterval
// and overrides update(t) (and startWithTarget / stop when it keeps state).

#include "engine/actions/ActionTarget.h"
#include "engine/base/Ref.h"

namespace engine {

// Time within this many seconds of a boundary counts as having reached it: frame times are
// floats, and their sums land a hair either side of whole durations.
constexpr double kActionTimeEpsilon = 1e-6;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Non-owning: the ActionManager holds the target while the action runs; null when the
    // action is not running.
    [[nodiscard]] ActionTarget* getTarget() const { return target_; }
    [[nodiscard]] int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    virtual void startWithTarget(ActionTarget* target);
    virtual void stop();
    [[nodiscard]] virtual bool isDone() const { return true; }
    virtual void step(float dt) {}
    virtual void update(float t) {}
    // How long the action runs before its next event: anything but a change of its target as
    // a function of time alone (its end, a child's start or end, a callback). Steps that end
    // before it may be merged into one (Director sub-steps). 0, the default for an action
    // that cannot tell: the next step may hold one.
    [[nodiscard]] virtual double secondsToNextEvent() const { return 0; }

protected:
    Action() = default;
    // Changes each time the action starts or stops. A container compares it around a call
    // into a child (which may run game code) to learn whether that code stopped or restarted it.
    [[nodiscard]] unsigned epoch() const { return epoch_; }

private:
    ActionTarget* target_ = nullptr;
    int tag_ = kInvalidTag;
    unsigned epoch_ = 0;

protected:
    friend struct RefFactory;
};

// An action with a known duration in seconds.
class FiniteTimeAction : public Action {
public:
    [[nodiscard]] float getDuration() const { return duration_; }
    // True when its only events are its start and its end: in between it changes its target
    // through update(t) alone, as a function of t. Containers say false.
    [[nodiscard]] virtual bool eventsAtEndsOnly() const { return true; }

protected:
    FiniteTimeAction() = default;
    // Negative durations count as 0.
    void setDuration(float d) { duration_ = d > 0.f ? d : 0.f; }

private:
    float duration_ = 0.f;

protected:
    friend struct RefFactory;
};

// Runs for `duration` seconds; step() accumulates dt (in double, so long actions do not
// drift) and calls update(elapsed / duration), ending with exactly update(1).
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(ActionTarget* target) override;
    [[nodiscard]] bool isDone() const override;
    void step(float dt) override;
    [[nodiscard]] float getElapsed() const { return static_cast<float>(elapsed_); }
    // Its end when its events are at its ends only; otherwise 0 (containers say better).
    [[nodiscard]] double secondsToNextEvent() const override;

protected:
    explicit ActionInterval(float duration) { setDuration(duration); }
    // The time stepped since the start (containers split it among their children).
    [[nodiscard]] double elapsedSeconds() const { return elapsed_; }
    // Brings the action to `seconds` after its start (`finished`: to its end). By default
    // that is update(seconds / duration); containers override it to split the time among
    // their children in double precision, and map update(t) onto it.
    virtual void advanceTo(double seconds, bool finished);

private:
    double elapsed_ = 0.0;

protected:
    friend struct RefFactory;
};

// Linear interpolation that gives exactly `from` at t = 0 and exactly `to` at t = 1.
constexpr float interpolate(float from, float to, float t) { return from * (1.f - t) + to * t; }

// Does its work once: update(1) in the step after it starts (or when its container reaches it).
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(ActionTarget* target) override;
    [[nodiscard]] bool isDone() const override { return done_; }
    void step(float dt) override;

protected:
    ActionInstant() = default;

private:
    bool done_ = false;

protected:
    friend struct RefFactory;
};

}  // namespace engine
