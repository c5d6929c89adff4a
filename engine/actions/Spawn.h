#pragma once
// Runs actions side by side, all started together; its duration is the longest of theirs.
// Each child finishes (and stops) when the spawn's time reaches its own duration; a
// zero-length child fires in the first step. Null children are skipped (logged).

#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class Spawn : public ActionInterval {
public:
    static RefPtr<Spawn> create(std::vector<RefPtr<FiniteTimeAction>> actions);

    void startWithTarget(ActionTarget* target) override;
    void stop() override;
    void update(float t) override;
    [[nodiscard]] bool eventsAtEndsOnly() const override { return false; }

protected:
    void advanceTo(double seconds, bool finished) override;

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<char> running_;  // per child: started and not yet finished

protected:
    friend struct RefFactory;
    explicit Spawn(std::vector<RefPtr<FiniteTimeAction>> actions);
};

}  // namespace engine
