#pragma once
// Pictures by resource name, read once and shared; each decodes when first drawn (Texture).
// A picture that failed to load is remembered with its file's size and time of change: asked
// again unchanged it fails at once without being read again, while a file downloaded or
// replaced later loads.

#include <string>
#include <unordered_map>

#include "engine/graphics/Texture.h"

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
    // What identifies one version of a file without reading it.
    struct FileStamp {
        long long size = -1;
        long long changed = 0;
        bool operator==(const FileStamp& other) const { return size == other.size && changed == other.changed; }
    };
    static FileStamp stampOf(const std::string& path);

    std::unordered_map<std::string, RefPtr<Texture>> textures_;
    std::unordered_map<std::string, FileStamp> failed_;
};

}  // namespace engine
