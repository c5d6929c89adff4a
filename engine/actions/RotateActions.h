#pragma once
// Turns a node clockwise (positive degrees) or counter-clockwise (negative).
// RotateBy turns by an angle. RotateTo turns the shortest way to an orientation: by the
// difference to `degrees` brought into [-180, 180] (exactly half a turn goes clockwise),
// so the node's rotation ends at its start value plus that turn — which shows `degrees`
// but may differ from it by whole turns (from 350, RotateTo 10 turns +20 and ends at 370).

#include "engine/actions/Action.h"

namespace engine {

class RotateTo : public ActionInterval {
public:
    static RefPtr<RotateTo> create(float duration, float degrees);

    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;

protected:
    float start_ = 0.f;
    float end_ = 0.f;

private:
    float degrees_;

protected:
    friend struct RefFactory;
    RotateTo(float duration, float degrees);
};

class RotateBy : public RotateTo {
public:
    static RefPtr<RotateBy> create(float duration, float degrees);

    void startWithTarget(ActionTarget* target) override;

private:
    float delta_;

protected:
    friend struct RefFactory;
    RotateBy(float duration, float degrees);
};

}  // namespace engine
