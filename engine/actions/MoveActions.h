#pragma once
// Moves a node in its parent's space: MoveTo to a position, MoveBy by an offset, both from
// where the node stands when the action starts. Each frame sets the position outright, so
// two moves running on one node do not add up: the one run later wins.

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

namespace engine {

class MoveTo : public ActionInterval {
public:
    static RefPtr<MoveTo> create(float duration, Vec2 position);

    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;

protected:
    Vec2 start_;
    Vec2 end_;

private:
    Vec2 position_;

protected:
    friend struct RefFactory;
    MoveTo(float duration, Vec2 position);
};

class MoveBy : public MoveTo {
public:
    static RefPtr<MoveBy> create(float duration, Vec2 delta);

    void startWithTarget(ActionTarget* target) override;

private:
    Vec2 delta_;

protected:
    friend struct RefFactory;
    MoveBy(float duration, Vec2 delta);
};

}  // namespace engine
