#include "screens/MyRoundBy.h"

#include <cmath>

#include "engine/actions/ActionTarget.h"

namespace {
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
}  // namespace

engine::RefPtr<MyRoundBy> MyRoundBy::create(engine::Vec2 centre, float radius, float angle, float duration) {
    return engine::makeRef<MyRoundBy>(centre, radius, angle, duration);
}

MyRoundBy::MyRoundBy(engine::Vec2 aroundPoint, float givenRadius, float sweptAngle, float duration)
    : ActionInterval(duration), centre(aroundPoint), radius(givenRadius), angle(sweptAngle) {}

void MyRoundBy::startWithTarget(engine::ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    const engine::Vec2 offset = target->getPosition() - centre;
    radius = std::hypot(offset.x, offset.y);
    startAngle = static_cast<float>(std::atan2(static_cast<double>(offset.y), static_cast<double>(offset.x)) /
                                    kRadiansPerDegree);
    currentAngle = startAngle;
}

void MyRoundBy::update(float t) {
    currentAngle = startAngle - angle * t;
    const double radians = static_cast<double>(currentAngle) * kRadiansPerDegree;
    getTarget()->setPosition({centre.x + static_cast<float>(static_cast<double>(radius) * std::cos(radians)),
                              centre.y + static_cast<float>(static_cast<double>(radius) * std::sin(radians))});
}
