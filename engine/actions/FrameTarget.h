#pragma once
// What Animate drives: a target that shows one sprite frame at a time (the Sprite implements
// it). The action finds it on its target by dynamic_cast.

#include "engine/base/Ref.h"
#include "engine/graphics/SpriteFrame.h"

namespace engine {

class FrameTarget {
public:
    virtual ~FrameTarget() = default;
    [[nodiscard]] virtual RefPtr<SpriteFrame> displayFrame() const = 0;
    virtual void setDisplayFrame(const RefPtr<SpriteFrame>& frame) = 0;
};

}  // namespace engine
