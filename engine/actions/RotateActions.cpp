#include "engine/actions/RotateActions.h"

#include <cmath>

#include "engine/actions/ActionTarget.h"

namespace engine {
namespace {

// The signed turn in [-180, 180] from `from` to `to`; half a turn is clockwise.
float shortestTurn(float from, float to) {
    const float turn = std::remainder(to - from, 360.f);
    return turn == -180.f ? 180.f : turn;
}

}  // namespace

RefPtr<RotateTo> RotateTo::create(float duration, float degrees) { return makeRef<RotateTo>(duration, degrees); }

RotateTo::RotateTo(float duration, float degrees) : ActionInterval(duration), degrees_(degrees) {}

void RotateTo::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    end_ = start_ + shortestTurn(start_, degrees_);
}

void RotateTo::update(float t) { getTarget()->setRotation(interpolate(start_, end_, t)); }

RefPtr<RotateBy> RotateBy::create(float duration, float degrees) { return makeRef<RotateBy>(duration, degrees); }

RotateBy::RotateBy(float duration, float degrees) : RotateTo(duration, 0.f), delta_(degrees) {}

void RotateBy::startWithTarget(ActionTarget* target) {
    RotateTo::startWithTarget(target);
    end_ = start_ + delta_;
}

}  // namespace engine
