#pragma once
// Runs actions one after the other; its duration is the sum of theirs. The sequence's own
// time is split among the children exactly (child i runs from the sum of the durations before
// it), so nothing drifts however the frames fall. A frame that crosses several children
// finishes each of them in order; a zero-length child (an instant action) fires as soon as
// the sequence's time reaches its place — at the start: in the first step; at the end: when
// the time reaches the total. Null children are skipped (logged).

#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class Sequence : public ActionInterval {
public:
    static RefPtr<Sequence> create(std::vector<RefPtr<FiniteTimeAction>> actions);

    void startWithTarget(ActionTarget* target) override;
    void stop() override;
    void update(float t) override;
    [[nodiscard]] bool eventsAtEndsOnly() const override { return false; }
    // The current child's end, when that child's events are at its ends only; otherwise 0.
    [[nodiscard]] double secondsToNextEvent() const override;

protected:
    void advanceTo(double seconds, bool finished) override;

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<double> ends_;  // when each child ends, in seconds from the sequence's start
    size_t current_ = 0;
    bool currentStarted_ = false;

protected:
    friend struct RefFactory;
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> actions);
};

}  // namespace engine
