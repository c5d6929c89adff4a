#pragma once
// Does nothing for `duration` seconds; a pause inside a Sequence.

#include "engine/actions/Action.h"

namespace engine {

class DelayTime : public ActionInterval {
public:
    static RefPtr<DelayTime> create(float duration);

    void update(float t) override {}

protected:
    friend struct RefFactory;
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

}  // namespace engine
