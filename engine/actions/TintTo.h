#pragma once
// Changes a node's colour tint from the colour it has when the action starts to (r, g, b).

#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/base/Color.h"

namespace engine {

class TintTo : public ActionInterval {
public:
    static RefPtr<TintTo> create(float duration, uint8_t r, uint8_t g, uint8_t b);

    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;

private:
    Color3B from_;
    Color3B to_;

protected:
    friend struct RefFactory;
    TintTo(float duration, Color3B color);
};

}  // namespace engine
