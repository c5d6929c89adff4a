#include "ui/Pictures.h"

#include "engine/graphics/TextureCache.h"

engine::RefPtr<engine::Sprite> spriteOrPlaceholder(const std::string& picture) {
    engine::RefPtr<engine::Sprite> sprite = engine::Sprite::create(picture);
    return sprite ? sprite : engine::Sprite::create();
}

engine::RefPtr<engine::Sprite> spriteOrPlaceholder(const std::string& picture, const engine::Rect& rect) {
    engine::RefPtr<engine::Sprite> sprite = engine::Sprite::create(picture, rect);
    return sprite ? sprite : engine::Sprite::create();
}

engine::Size pictureSize(const std::string& picture) {
    engine::RefPtr<engine::Texture> texture = engine::TextureCache::instance().addImage(picture);
    return texture ? texture->getContentSize() : engine::Size{};
}
