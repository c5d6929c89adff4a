#pragma once
// What an action runs on: a reference-counted object whose place, scale, turn, colour,
// opacity and visibility the property actions read and change. Node implements it; the
// ActionManager holds a target while it has actions. Actions that need more of their target
// (a percentage, a shown frame) look for an interface of their own on it by dynamic_cast.

#include <cstdint>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class ActionTarget : public Ref {
public:
    [[nodiscard]] virtual Vec2 getPosition() const = 0;
    virtual void setPosition(Vec2 position) = 0;
    [[nodiscard]] virtual float getScaleX() const = 0;
    [[nodiscard]] virtual float getScaleY() const = 0;
    virtual void setScale(float scaleX, float scaleY) = 0;
    [[nodiscard]] virtual float getRotation() const = 0;
    virtual void setRotation(float degrees) = 0;
    [[nodiscard]] virtual Color3B getColor() const = 0;
    virtual void setColor(Color3B color) = 0;
    [[nodiscard]] virtual uint8_t getOpacity() const = 0;
    virtual void setOpacity(uint8_t opacity) = 0;
    [[nodiscard]] virtual bool isVisible() const = 0;
    virtual void setVisible(bool visible) = 0;

protected:
    ActionTarget() = default;
};

}  // namespace engine
