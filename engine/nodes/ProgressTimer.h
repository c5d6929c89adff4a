#pragma once
// Shows part of a sprite as a bar. The shown part grows from `midpoint` (in the sprite's
// unit square, (0, 0) = lower-left) as the percentage rises; `barChangeRate` says how much
// each axis follows the percentage: (1, 0) fills horizontally only (health bars: midpoint
// (0, 0.5) or (0, 0) grow left to right), (0, 1) vertically, (1, 1) both. 0 % shows nothing
// along a changing axis, 100 % the whole sprite. Anchor (0.5, 0.5); content size = the
// sprite's. The sprite's picture, sub-rectangle, flips, colour and blend are drawn; the
// timer's own colour and opacity apply on top. Holds its sprite.

#include "engine/actions/ProgressTarget.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

namespace engine {

enum class ProgressTimerType { Bar };

class ProgressTimer : public Node, public ProgressTarget {
public:
    // Null (logged) without a sprite.
    static RefPtr<ProgressTimer> create(const RefPtr<Sprite>& sprite);
    bool initWithSprite(const RefPtr<Sprite>& sprite);

    void setType(ProgressTimerType type) { type_ = type; }
    [[nodiscard]] ProgressTimerType getType() const { return type_; }
    // Components are clamped to [0, 1].
    void setMidpoint(Vec2 midpoint);
    [[nodiscard]] Vec2 getMidpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 rate);
    [[nodiscard]] Vec2 getBarChangeRate() const { return changeRate_; }
    // Clamped to [0, 100].
    void setPercentage(float percent) override;
    [[nodiscard]] float getPercentage() const override { return percentage_; }

    [[nodiscard]] Sprite* getSprite() const { return sprite_.get(); }
    void setSprite(const RefPtr<Sprite>& sprite);

    // The shown part of the content rectangle, in the node's own points.
    [[nodiscard]] Rect shownRect() const;

    void draw(Canvas& canvas, const AffineTransform& transform, uint8_t opacity) override;

private:
    RefPtr<Sprite> sprite_;
    ProgressTimerType type_ = ProgressTimerType::Bar;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 changeRate_{1.f, 1.f};
    float percentage_ = 0.f;

protected:
    friend struct RefFactory;
    ProgressTimer() = default;
};

}  // namespace engine
