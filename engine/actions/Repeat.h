#pragma once
// Repetition. Repeat runs a finite action `times` times (duration = times x its duration);
// RepeatForever runs an interval action again and again and never finishes. Each cycle
// ends the inner action (update(1), stop) and starts it afresh, and the time past the end
// of a cycle is carried into the next, so cycles do not drift from the frame clock; a frame
// that crosses several cycles completes each of them. A zero-length inner action runs once
// per step under RepeatForever.

#include "engine/actions/Action.h"

namespace engine {

class Repeat : public ActionInterval {
public:
    // Null (logged) when `action` is null.
    static RefPtr<Repeat> create(const RefPtr<FiniteTimeAction>& action, unsigned times);

    void startWithTarget(ActionTarget* target) override;
    void stop() override;
    void update(float t) override;
    [[nodiscard]] bool eventsAtEndsOnly() const override { return false; }

protected:
    void advanceTo(double seconds, bool finished) override;

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_;
    unsigned completed_ = 0;

protected:
    friend struct RefFactory;
    Repeat(const RefPtr<FiniteTimeAction>& action, unsigned times);
};

class RepeatForever : public Action {
public:
    // Null (logged) when `action` is null.
    static RefPtr<RepeatForever> create(const RefPtr<ActionInterval>& action);

    void startWithTarget(ActionTarget* target) override;
    void stop() override;
    [[nodiscard]] bool isDone() const override { return false; }
    void step(float dt) override;

private:
    // Ends the current cycle and starts the next; false when that stopped this action.
    bool finishCycle(unsigned run);

    RefPtr<ActionInterval> inner_;
    double cycleTime_ = 0.0;  // seconds into the current cycle

protected:
    friend struct RefFactory;
    explicit RepeatForever(const RefPtr<ActionInterval>& action);
};

}  // namespace engine
