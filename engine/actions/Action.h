#pragma once
// Base classes of actions. An action runs on one target node, driven by the ActionManager:
// `startWithTarget` when it is run, `step(dt)` once per frame from the frame after, `stop`
// when it finishes or is stopped. Interval actions map elapsed time to t in [0, 1] and call
// `update(t)`; derive from ActionInterval for custom interval actions.

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Non-owning: the ActionManager holds the target while the action runs.
    [[nodiscard]] Node* getTarget() const { return target_; }
    [[nodiscard]] int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    virtual void startWithTarget(Node* target) { target_ = target; }
    virtual void stop() { target_ = nullptr; }
    [[nodiscard]] virtual bool isDone() const { return true; }
    virtual void step(float dt) {}
    virtual void update(float t) {}

protected:
    Action() = default;

private:
    Node* target_ = nullptr;
    int tag_ = kInvalidTag;
};

// An action with a known duration in seconds.
class FiniteTimeAction : public Action {
public:
    [[nodiscard]] float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }

protected:
    FiniteTimeAction() = default;
    float duration_ = 0.f;
};

// Runs for `duration` seconds; step() accumulates dt and calls update(elapsed / duration).
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    [[nodiscard]] bool isDone() const override;
    void step(float dt) override;
    [[nodiscard]] float getElapsed() const { return elapsed_; }

protected:
    explicit ActionInterval(float duration) { duration_ = duration; }
    float elapsed_ = 0.f;
};

// Finishes in the step after it starts: update(1) once.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    [[nodiscard]] bool isDone() const override { return done_; }
    void step(float dt) override;

protected:
    ActionInstant() = default;

private:
    bool done_ = false;
};

}  // namespace engine
