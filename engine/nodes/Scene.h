#pragma once
// The root of what the director runs; fills the window from (0, 0).

#include "engine/nodes/Node.h"

namespace engine {

class Scene : public Node {
public:
    static RefPtr<Scene> create();
    bool init() override;

protected:
    friend struct RefFactory;
    Scene() = default;
};

}  // namespace engine
