#include "engine/nodes/ProgressTimer.h"

#include <algorithm>
#include <tuple>

#include "engine/base/Log.h"
#include "engine/graphics/Canvas.h"

namespace engine {
namespace {

// The shown interval [from, to] of one axis of the unit square.
void barSpan(float midpoint, float rate, float fraction, float& from, float& to) {
    const float extent = 1.f - rate * (1.f - fraction);
    from = midpoint * (1.f - extent);
    to = from + extent;
}

Color3B multiply(Color3B a, Color3B b) {
    return {uint8_t(a.r * b.r / 255), uint8_t(a.g * b.g / 255), uint8_t(a.b * b.b / 255)};
}

}  // namespace

RefPtr<ProgressTimer> ProgressTimer::create(const RefPtr<Sprite>& sprite) {
    auto timer = makeRef<ProgressTimer>();
    return timer->initWithSprite(sprite) ? timer : nullptr;
}

bool ProgressTimer::initWithSprite(const RefPtr<Sprite>& sprite) {
    if (!sprite) {
        log("ProgressTimer: no sprite");
        return false;
    }
    setAnchorPoint({0.5f, 0.5f});
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(const RefPtr<Sprite>& sprite) {
    if (!sprite) return;
    sprite_ = sprite;
    setContentSize(sprite->getContentSize());
}

void ProgressTimer::setMidpoint(Vec2 midpoint) {
    midpoint_ = {std::clamp(midpoint.x, 0.f, 1.f), std::clamp(midpoint.y, 0.f, 1.f)};
}

void ProgressTimer::setBarChangeRate(Vec2 rate) {
    changeRate_ = {std::clamp(rate.x, 0.f, 1.f), std::clamp(rate.y, 0.f, 1.f)};
}

void ProgressTimer::setPercentage(float percent) { percentage_ = std::clamp(percent, 0.f, 100.f); }

Rect ProgressTimer::shownRect() const {
    const float fraction = percentage_ / 100.f;
    float x0, x1, y0, y1;
    barSpan(midpoint_.x, changeRate_.x, fraction, x0, x1);
    barSpan(midpoint_.y, changeRate_.y, fraction, y0, y1);
    const Size s = getContentSize();
    return {x0 * s.width, y0 * s.height, (x1 - x0) * s.width, (y1 - y0) * s.height};
}

void ProgressTimer::draw(Canvas& canvas, const AffineTransform& transform, uint8_t opacity) {
    Texture* texture = sprite_->getTexture();
    const Rect shown = shownRect();
    if (!texture || shown.size.width <= 0 || shown.size.height <= 0) return;
    const Size s = getContentSize();
    const Rect& frame = sprite_->getTextureRect();
    // Fractions of the picture, measured from the edges the flips put at the left and bottom.
    float fx0 = shown.getMinX() / s.width, fx1 = shown.getMaxX() / s.width;
    float fy0 = shown.getMinY() / s.height, fy1 = shown.getMaxY() / s.height;
    if (sprite_->isFlipX()) std::tie(fx0, fx1) = std::make_pair(1 - fx1, 1 - fx0);
    if (sprite_->isFlipY()) std::tie(fy0, fy1) = std::make_pair(1 - fy1, 1 - fy0);
    const Rect source{frame.origin.x + fx0 * frame.size.width, frame.origin.y + (1 - fy1) * frame.size.height,
                      (fx1 - fx0) * frame.size.width, (fy1 - fy0) * frame.size.height};
    Rect dest = shown;
    if (sprite_->isFlipX()) { dest.origin.x += dest.size.width; dest.size.width = -dest.size.width; }
    if (sprite_->isFlipY()) { dest.origin.y += dest.size.height; dest.size.height = -dest.size.height; }
    const uint8_t drawn = uint8_t(opacity * sprite_->getOpacity() / 255);
    canvas.drawTexture(*texture, source, dest, transform, multiply(getColor(), sprite_->getColor()), drawn,
                       sprite_->getBlendMode());
}

}  // namespace engine
