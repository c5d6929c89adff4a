#pragma once
// Moves a node around a circle: `angle` degrees in `duration` seconds about `centre`, clockwise
// for a positive angle (720 makes two full turns). The radius and the start angle come from
// where the node stands when the action starts; the radius given at construction is replaced.

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

class MyRoundBy : public engine::ActionInterval {
public:
    static engine::RefPtr<MyRoundBy> create(engine::Vec2 centre, float radius, float angle, float duration);

    void startWithTarget(engine::ActionTarget* target) override;
    void update(float t) override;

    [[nodiscard]] float getRadius() const { return radius; }
    [[nodiscard]] float getStartAngle() const { return startAngle; }
    [[nodiscard]] float getCurrentAngle() const { return currentAngle; }

private:
    engine::Vec2 centre;
    float radius;
    float angle;
    float startAngle = 0.f;
    float currentAngle = 0.f;

protected:
    friend struct engine::RefFactory;
    MyRoundBy(engine::Vec2 aroundPoint, float givenRadius, float sweptAngle, float duration);
};
