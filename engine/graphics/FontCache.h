#pragma once
// Fonts by name and size over SDL2_ttf, and the textures of rendered text. A font name is
// looked up in the Settings font map first; "黑体" (and an empty name) stand for the default
// CJK sans-serif font that fontconfig finds; any other name may be a font file among the
// resources. A name that leads to no usable font falls back to the default, with a log
// line. Rendered texts are kept (bounded) so equal labels share one texture. Render thread.

#include <map>
#include <string>
#include <unordered_map>

#include "engine/graphics/Texture.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontCache {
public:
    static constexpr const char* kCjkFontName = "黑体";
    static constexpr size_t kMaxCachedTexts = 512;

    static FontCache& instance();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The white, straight-alpha rendering of UTF-8 `text` ("\n" breaks lines) in the font
    // `fontName` at `size` points. An empty text gives an empty picture. Null only when
    // not even the default font opens (logged).
    RefPtr<Texture> renderText(const std::string& text, const std::string& fontName, float size);
    // Height of one line of that font in points (0 when no font opens).
    [[nodiscard]] float lineHeight(const std::string& fontName, float size);
    // The file of the default font; empty when fontconfig finds none.
    [[nodiscard]] const std::string& defaultFontPath();
    // The file that a font name resolves to before fallback (map, default, resource file).
    [[nodiscard]] std::string resolve(const std::string& fontName);

    // Closes every font and drops the rendered texts (settings changed, tests, shutdown).
    void clear();
    [[nodiscard]] size_t cachedTextCount() const { return texts_.size(); }

private:
    FontCache() = default;
    // The open font for a name and size, falling back to the default; null when none opens.
    TTF_Font* font(const std::string& fontName, int points);
    TTF_Font* open(const std::string& path, int points);
    void evictUnused();

    bool ttfReady_ = false;
    bool defaultSearched_ = false;
    std::string defaultPath_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;  // by (file, points); null = failed
    std::map<std::pair<std::string, int>, TTF_Font*> byName_;  // by (name, points) after fallback
    std::unordered_map<std::string, RefPtr<Texture>> texts_;
};

}  // namespace engine
