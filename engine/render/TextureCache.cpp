#include "engine/render/TextureCache.h"

#include "engine/platform/FileUtils.h"

namespace engine {

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

RefPtr<Texture> TextureCache::addImage(const std::string& path) {
    const std::string key = FileUtils::instance().fullPathForFilename(path);
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    RefPtr<Texture> texture = Texture::createWithFile(key);
    if (texture) textures_.emplace(key, texture);
    return texture;
}

RefPtr<Texture> TextureCache::textureForKey(const std::string& path) const {
    auto it = textures_.find(FileUtils::instance().fullPathForFilename(path));
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& path) {
    textures_.erase(FileUtils::instance().fullPathForFilename(path));
}

void TextureCache::removeAllTextures() { textures_.clear(); }

void TextureCache::reloadAllTextures() {
    for (auto& [key, texture] : textures_) texture->reload();
}

}  // namespace engine
