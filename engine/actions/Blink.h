#pragma once
// Blinks a node `blinks` times over the duration: each blink is hidden for its first half
// and shown for its second. When it ends or is stopped, the node's visibility is what it
// was when the action started.

#include "engine/actions/Action.h"

namespace engine {

class Blink : public ActionInterval {
public:
    static RefPtr<Blink> create(float duration, unsigned blinks);

    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    void stop() override;

private:
    unsigned blinks_;
    bool originalVisible_ = true;

protected:
    friend struct RefFactory;
    Blink(float duration, unsigned blinks);
};

}  // namespace engine
