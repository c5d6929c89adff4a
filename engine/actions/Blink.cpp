#include "engine/actions/Blink.h"

#include <cmath>

#include "engine/actions/ActionTarget.h"

namespace engine {

RefPtr<Blink> Blink::create(float duration, unsigned blinks) { return makeRef<Blink>(duration, blinks); }

Blink::Blink(float duration, unsigned blinks) : ActionInterval(duration), blinks_(blinks) {}

void Blink::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::update(float t) {
    if (blinks_ == 0) return;
    const float slice = 1.f / static_cast<float>(blinks_);
    getTarget()->setVisible(std::fmod(t, slice) > slice / 2);
}

void Blink::stop() {
    if (ActionTarget* target = getTarget()) target->setVisible(originalVisible_);
    ActionInterval::stop();
}

}  // namespace engine
