#include "engine/actions/FadeActions.h"

#include <cmath>

#include "engine/actions/ActionTarget.h"

namespace engine {

RefPtr<FadeTo> FadeTo::create(float duration, uint8_t opacity) { return makeRef<FadeTo>(duration, opacity); }

FadeTo::FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), to_(opacity) {}

FadeTo::FadeTo(float duration, uint8_t from, uint8_t to) : ActionInterval(duration), fixedFrom_(from), to_(to) {}

void FadeTo::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    from_ = fixedFrom_ ? *fixedFrom_ : target->getOpacity();
}

void FadeTo::update(float t) {
    getTarget()->setOpacity(static_cast<uint8_t>(std::lround(interpolate(from_, to_, t))));
}

RefPtr<FadeIn> FadeIn::create(float duration) { return makeRef<FadeIn>(duration); }
FadeIn::FadeIn(float duration) : FadeTo(duration, 0, 255) {}

RefPtr<FadeOut> FadeOut::create(float duration) { return makeRef<FadeOut>(duration); }
FadeOut::FadeOut(float duration) : FadeTo(duration, 255, 0) {}

}  // namespace engine
