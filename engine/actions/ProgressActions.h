#pragma once
// Drives the percentage of a ProgressTarget (a ProgressTimer). ProgressTo goes from the
// target's current percentage, except that a target at 100 starts again from 0, so a
// repeated ProgressTo(d, 100) fills anew every cycle; ProgressFromTo always starts at
// `from`. On a target that is not a ProgressTarget they do nothing (logged).

#include <optional>

#include "engine/actions/Action.h"

namespace engine {

class ProgressTarget;

class ProgressTo : public ActionInterval {
public:
    static RefPtr<ProgressTo> create(float duration, float percent);

    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    void stop() override;

protected:
    ProgressTo(float duration, float from, float to);

private:
    std::optional<float> fixedFrom_;
    float from_ = 0.f;
    float to_;
    ProgressTarget* progress_ = nullptr;  // the target as a ProgressTarget, while running

protected:
    friend struct RefFactory;
    ProgressTo(float duration, float percent);
};

class ProgressFromTo : public ProgressTo {
public:
    static RefPtr<ProgressFromTo> create(float duration, float from, float to);

protected:
    friend struct RefFactory;
    ProgressFromTo(float duration, float from, float to) : ProgressTo(duration, from, to) {}
};

}  // namespace engine
