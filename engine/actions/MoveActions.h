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
    MoveTo(float duration, Vec2 position);

    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 start_;
    Vec2 end_;

private:
    Vec2 position_;
};

class MoveBy : public MoveTo {
public:
    static RefPtr<MoveBy> create(float duration, Vec2 delta);
    MoveBy(float duration, Vec2 delta);

    void startWithTarget(Node* target) override;

private:
    Vec2 delta_;
};

}  // namespace engine
