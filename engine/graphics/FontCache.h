#pragma once
// Fonts by name and size, and the textures of rendered text, over the installed
// TextRasteriser. A font name is looked up in the Settings font map first; "黑体" (and an
// empty name) stand for the rasteriser's default CJK sans-serif font; any other name may be a
// font file among the resources. A name that leads to no usable font falls back to the
// default, with a log line. Rendered texts are kept (bounded) so equal labels share one
// texture. With no rasteriser installed every text renders to nothing (logged once).
// Render thread.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/graphics/TextRasteriser.h"
#include "engine/graphics/Texture.h"

namespace engine {

class FontCache {
public:
    static constexpr const char* kCjkFontName = "黑体";
    static constexpr size_t kMaxCachedTexts = 512;

    static FontCache& instance();
    ~FontCache();
    // Makes `rasteriser` the one that renders text from now on; the fonts and texts of the
    // one before are dropped.
    void install(std::unique_ptr<TextRasteriser> rasteriser);
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The white, straight-alpha rendering of UTF-8 `text` ("\n" breaks lines) in the font
    // `fontName` at `size` points. An empty text gives an empty picture. Null when not even
    // the default font opens, or no rasteriser is installed (logged).
    RefPtr<Texture> renderText(const std::string& text, const std::string& fontName, float size);
    // Height of one line of that font in points (0 when no font opens).
    [[nodiscard]] float lineHeight(const std::string& fontName, float size);
    // The file of the default font; empty when the system has none (or nothing looks).
    [[nodiscard]] const std::string& defaultFontPath();
    // The file that a font name resolves to before fallback (map, default, resource file).
    [[nodiscard]] std::string resolve(const std::string& fontName);

    // Closes every font and drops the rendered texts (settings changed, tests, shutdown).
    void clear();
    [[nodiscard]] size_t cachedTextCount() const { return texts_.size(); }

private:
    FontCache() = default;
    // The open font for a name and size, falling back to the default; null when none opens.
    FontFace* font(const std::string& fontName, int points);
    FontFace* open(const std::string& path, int points);
    // The rasteriser, or null after logging (once) that there is none.
    TextRasteriser* rasteriser();
    void evictUnused();

    std::unique_ptr<TextRasteriser> rasteriser_;
    bool missingLogged_ = false;
    bool defaultSearched_ = false;
    std::string defaultPath_;
    std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>> fonts_;  // by (file, points); null = failed
    std::map<std::pair<std::string, int>, FontFace*> byName_;  // by (name, points) after fallback
    std::unordered_map<std::string, RefPtr<Texture>> texts_;
};

}  // namespace engine
