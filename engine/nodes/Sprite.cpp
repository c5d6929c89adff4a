#include "engine/nodes/Sprite.h"

#include "engine/base/Log.h"
#include "engine/graphics/TextureCache.h"

namespace engine {

RefPtr<Sprite> Sprite::create() {
    auto sprite = makeRef<Sprite>();
    return sprite->init() ? sprite : nullptr;
}

RefPtr<Sprite> Sprite::create(const std::string& picture) {
    RefPtr<Texture> texture = TextureCache::instance().addImage(picture);
    if (!texture) {
        log("Sprite: no sprite for missing picture \"%s\"", picture.c_str());
        return nullptr;
    }
    return createWithTexture(texture);
}

RefPtr<Sprite> Sprite::create(const std::string& picture, const Rect& rect) {
    RefPtr<Texture> texture = TextureCache::instance().addImage(picture);
    if (!texture) {
        log("Sprite: no sprite for missing picture \"%s\"", picture.c_str());
        return nullptr;
    }
    return createWithTexture(texture, rect);
}

RefPtr<Sprite> Sprite::createWithTexture(const RefPtr<Texture>& texture) {
    if (!texture) return nullptr;
    const Size s = texture->getContentSize();
    return createWithTexture(texture, {0, 0, s.width, s.height});
}

RefPtr<Sprite> Sprite::createWithTexture(const RefPtr<Texture>& texture, const Rect& rect) {
    if (!texture) return nullptr;
    auto sprite = makeRef<Sprite>();
    return sprite->initWithTexture(texture, rect) ? sprite : nullptr;
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(const RefPtr<SpriteFrame>& frame) {
    if (!frame) return nullptr;
    return createWithTexture(RefPtr<Texture>(frame->getTexture()), frame->getRect());
}

bool Sprite::init() { return initWithTexture(nullptr, {}); }

bool Sprite::initWithTexture(const RefPtr<Texture>& texture, const Rect& rect) {
    setAnchorPoint({0.5f, 0.5f});
    texture_ = texture;
    setTextureRect(rect);
    return true;
}

void Sprite::setTexture(const RefPtr<Texture>& texture) { texture_ = texture; }

void Sprite::setTextureRect(const Rect& rect) {
    textureRect_ = rect;
    setContentSize(rect.size);
}

void Sprite::setDisplayFrame(const RefPtr<SpriteFrame>& frame) {
    if (!frame) return;
    texture_.reset(frame->getTexture());
    setTextureRect(frame->getRect());
}

RefPtr<SpriteFrame> Sprite::displayFrame() const { return SpriteFrame::createWithTexture(texture_, textureRect_); }

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    return frame && frame->getTexture() == texture_.get() && frame->getRect() == textureRect_;
}

void Sprite::draw(Canvas& canvas, const AffineTransform& transform, uint8_t opacity) {
    if (!texture_ || opacity == 0) return;
    const Size s = getContentSize();
    Rect dest{0, 0, s.width, s.height};
    if (flipX_) { dest.origin.x = s.width; dest.size.width = -s.width; }
    if (flipY_) { dest.origin.y = s.height; dest.size.height = -s.height; }
    canvas.drawTexture(*texture_, textureRect_, dest, transform, getColor(), opacity, blend_);
}

}  // namespace engine
