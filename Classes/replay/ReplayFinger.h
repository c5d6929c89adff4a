#pragma once
// The node a replay adds to the play screen it watches: its update runs inside each frame,
// where it calls `onFrame` so that touches recorded as arriving during a frame arrive there
// again (the built-in player, for one, touches from inside a frame).

#include <functional>

#include "engine/nodes/Node.h"

class ReplayFinger : public engine::Node {
public:
    static engine::RefPtr<ReplayFinger> create(std::function<void()> onFrame);
    void update(float dt) override;
    // From now on the node does nothing (its owner is gone).
    void disarm() { onFrame_ = nullptr; }

protected:
    friend struct engine::RefFactory;
    ReplayFinger() = default;

private:
    std::function<void()> onFrame_;
};
