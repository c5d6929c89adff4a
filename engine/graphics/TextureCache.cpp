#include "engine/graphics/TextureCache.h"

#include <filesystem>
#include <system_error>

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
    const FileStamp stamp = stampOf(key);
    auto failure = failed_.find(key);
    if (failure != failed_.end() && failure->second == stamp) return nullptr;
    RefPtr<Texture> texture = Texture::createWithFile(key);
    if (texture) {
        failed_.erase(key);
        textures_.emplace(key, texture);
    } else {
        failed_[key] = stamp;
    }
    return texture;
}

TextureCache::FileStamp TextureCache::stampOf(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return {};
    const auto changed = std::filesystem::last_write_time(path, error);
    if (error) return {};
    return {static_cast<long long>(size), static_cast<long long>(changed.time_since_epoch().count())};
}

RefPtr<Texture> TextureCache::textureForKey(const std::string& path) const {
    auto it = textures_.find(FileUtils::instance().fullPathForFilename(path));
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& path) {
    const std::string key = FileUtils::instance().fullPathForFilename(path);
    textures_.erase(key);
    failed_.erase(key);
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    failed_.clear();
}

void TextureCache::reloadAllTextures() {
    for (auto& [key, texture] : textures_) texture->reload();
}

}  // namespace engine
