#include "engine/graphics/SpriteFrame.h"

#include "engine/graphics/TextureCache.h"

namespace engine {

RefPtr<SpriteFrame> SpriteFrame::create(const std::string& picture) {
    RefPtr<Texture> texture = TextureCache::instance().addImage(picture);
    if (!texture) return nullptr;
    const Size s = texture->getContentSize();
    return createWithTexture(texture, {0, 0, s.width, s.height});
}

RefPtr<SpriteFrame> SpriteFrame::create(const std::string& picture, const Rect& rect) {
    RefPtr<Texture> texture = TextureCache::instance().addImage(picture);
    return texture ? createWithTexture(texture, rect) : nullptr;
}

RefPtr<SpriteFrame> SpriteFrame::createWithTexture(const RefPtr<Texture>& texture, const Rect& rect) {
    if (!texture) return nullptr;
    auto frame = makeRef<SpriteFrame>();
    frame->texture_ = texture;
    frame->rect_ = rect;
    return frame;
}

}  // namespace engine
