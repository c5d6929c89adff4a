#include "engine/actions/TintTo.h"

#include <cmath>

#include "engine/actions/ActionTarget.h"

namespace engine {
namespace {
uint8_t channel(uint8_t from, uint8_t to, float t) {
    return static_cast<uint8_t>(std::lround(interpolate(from, to, t)));
}
}  // namespace

RefPtr<TintTo> TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return makeRef<TintTo>(duration, Color3B{r, g, b});
}

TintTo::TintTo(float duration, Color3B color) : ActionInterval(duration), to_(color) {}

void TintTo::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    getTarget()->setColor({channel(from_.r, to_.r, t), channel(from_.g, to_.g, t), channel(from_.b, to_.b, t)});
}

}  // namespace engine
