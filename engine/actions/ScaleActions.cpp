#include "engine/actions/ScaleActions.h"

#include "engine/actions/ActionTarget.h"

namespace engine {

RefPtr<ScaleTo> ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

RefPtr<ScaleTo> ScaleTo::create(float duration, float scaleX, float scaleY) {
    return makeRef<ScaleTo>(duration, scaleX, scaleY);
}

ScaleTo::ScaleTo(float duration, float scaleX, float scaleY)
    : ActionInterval(duration), scaleX_(scaleX), scaleY_(scaleY) {}

void ScaleTo::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    endX_ = scaleX_;
    endY_ = scaleY_;
}

void ScaleTo::update(float t) {
    getTarget()->setScale(interpolate(startX_, endX_, t), interpolate(startY_, endY_, t));
}

RefPtr<ScaleBy> ScaleBy::create(float duration, float factor) { return create(duration, factor, factor); }

RefPtr<ScaleBy> ScaleBy::create(float duration, float factorX, float factorY) {
    return makeRef<ScaleBy>(duration, factorX, factorY);
}

ScaleBy::ScaleBy(float duration, float factorX, float factorY)
    : ScaleTo(duration, 1.f, 1.f), factorX_(factorX), factorY_(factorY) {}

void ScaleBy::startWithTarget(ActionTarget* target) {
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

}  // namespace engine
