#include "engine/actions/MoveActions.h"

#include "engine/actions/ActionTarget.h"

namespace engine {

RefPtr<MoveTo> MoveTo::create(float duration, Vec2 position) { return makeRef<MoveTo>(duration, position); }

MoveTo::MoveTo(float duration, Vec2 position) : ActionInterval(duration), position_(position) {}

void MoveTo::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    end_ = position_;
}

void MoveTo::update(float t) {
    getTarget()->setPosition({interpolate(start_.x, end_.x, t), interpolate(start_.y, end_.y, t)});
}

RefPtr<MoveBy> MoveBy::create(float duration, Vec2 delta) { return makeRef<MoveBy>(duration, delta); }

MoveBy::MoveBy(float duration, Vec2 delta) : MoveTo(duration, {}), delta_(delta) {}

void MoveBy::startWithTarget(ActionTarget* target) {
    MoveTo::startWithTarget(target);
    end_ = start_ + delta_;
}

}  // namespace engine
