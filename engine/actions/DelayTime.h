#pragma once
// Does nothing for `duration` seconds; a pause inside a Sequence.

#include "engine/actions/Action.h"

namespace engine {

class DelayTime : public ActionInterval {
public:
    static RefPtr<DelayTime> create(float duration);
    explicit DelayTime(float duration) : ActionInterval(duration) {}

    void update(float t) override {}
};

}  // namespace engine
