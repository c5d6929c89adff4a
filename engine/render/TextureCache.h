#pragma once
// Pictures by resource name, decoded once and shared. Failed loads are not cached, so a
// picture downloaded later loads on the next request.

#include <string>
#include <unordered_map>

#include "engine/render/Texture.h"

namespace engine {

class TextureCache {
public:
    static TextureCache& instance();

    // The texture of a picture file, or null (logged) when it is missing or does not decode.
    RefPtr<Texture> addImage(const std::string& path);
    [[nodiscard]] RefPtr<Texture> textureForKey(const std::string& path) const;
    void removeTextureForKey(const std::string& path);
    void removeAllTextures();
    // Re-reads every cached picture and drops every device copy (after a lost GL context).
    void reloadAllTextures();
    [[nodiscard]] size_t size() const { return textures_.size(); }

private:
    std::unordered_map<std::string, RefPtr<Texture>> textures_;
};

}  // namespace engine
