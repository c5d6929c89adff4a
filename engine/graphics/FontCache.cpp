#include "engine/graphics/FontCache.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Settings.h"

namespace engine {
namespace {

constexpr const char* kDefaultFontPattern = "sans-serif:lang=zh-cn";
constexpr SDL_Color kWhite{255, 255, 255, 255};

std::string findDefaultFont() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return {};
    std::string path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kDefaultFontPattern));
    if (pattern) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                path = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return path;
}

// The rendered surface as straight-alpha RGBA rows.
Image toImage(SDL_Surface* rendered) {
    Image image;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        logWarning("FontCache: cannot convert rendered text: %s", SDL_GetError());
        return image;
    }
    const int w = rgba->w, h = rgba->h;
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * rowBytes,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                    rowBytes);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    image.initWithPixels(w, h, std::move(pixels));
    return image;
}

int toPoints(float size) { return std::max(1, int(std::lround(size))); }

}  // namespace

FontCache& FontCache::instance() {
    static FontCache cache;
    return cache;
}

FontCache::~FontCache() { clear(); }

void FontCache::clear() {
    texts_.clear();
    byName_.clear();
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    fonts_.clear();
    defaultSearched_ = false;
    defaultPath_.clear();
}

const std::string& FontCache::defaultFontPath() {
    if (!defaultSearched_) {
        defaultSearched_ = true;
        defaultPath_ = findDefaultFont();
        if (defaultPath_.empty()) logWarning("FontCache: fontconfig finds no font for \"%s\"", kDefaultFontPattern);
    }
    return defaultPath_;
}

std::string FontCache::resolve(const std::string& fontName) {
    if (auto mapped = Settings::instance().fontPath(fontName)) return FileUtils::instance().fullPathForFilename(*mapped);
    if (fontName.empty() || fontName == kCjkFontName) return defaultFontPath();
    const std::string file = FileUtils::instance().fullPathForFilename(fontName);
    return FileUtils::instance().isFileExist(file) ? file : std::string();
}

TTF_Font* FontCache::open(const std::string& path, int points) {
    const auto key = std::make_pair(path, points);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    if (!ttfReady_) {
        if (TTF_Init() != 0) {
            logWarning("FontCache: SDL_ttf does not start: %s", TTF_GetError());
            return nullptr;
        }
        ttfReady_ = true;
    }
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), points);
    if (!font && !path.empty()) logWarning("FontCache: cannot open font file %s: %s", path.c_str(), TTF_GetError());
    fonts_[key] = font;
    return font;
}

TTF_Font* FontCache::font(const std::string& fontName, int points) {
    const auto key = std::make_pair(fontName, points);
    if (auto it = byName_.find(key); it != byName_.end()) return it->second;
    const std::string path = resolve(fontName);
    TTF_Font* found = open(path, points);
    if (!found) {
        const std::string& fallback = defaultFontPath();
        logWarning("FontCache: font \"%s\" is missing; using the default font %s", fontName.c_str(),
            fallback.empty() ? "(none)" : fallback.c_str());
        if (fallback != path) found = open(fallback, points);
    }
    byName_[key] = found;
    return found;
}

float FontCache::lineHeight(const std::string& fontName, float size) {
    TTF_Font* f = font(fontName, toPoints(size));
    return f ? float(TTF_FontHeight(f)) : 0.f;
}

RefPtr<Texture> FontCache::renderText(const std::string& text, const std::string& fontName, float size) {
    const int points = toPoints(size);
    std::string key = fontName;
    key.append(1, '\0').append(std::to_string(points)).append(1, '\0').append(text);
    if (auto it = texts_.find(key); it != texts_.end()) return it->second;
    TTF_Font* f = font(fontName, points);
    if (!f) return nullptr;
    Image image;
    if (!text.empty()) {
        SDL_Surface* rendered = text.find('\n') == std::string::npos
                                    ? TTF_RenderUTF8_Blended(f, text.c_str(), kWhite)
                                    : TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), kWhite, 0);
        if (!rendered) {
            logWarning("FontCache: cannot render \"%s\": %s", text.c_str(), TTF_GetError());
        } else {
            image = toImage(rendered);
            SDL_FreeSurface(rendered);
        }
    }
    RefPtr<Texture> texture = Texture::createWithImage(std::move(image));
    if (texts_.size() >= kMaxCachedTexts) evictUnused();
    texts_.emplace(std::move(key), texture);
    return texture;
}

// Drops the texts that nothing but this cache holds.
void FontCache::evictUnused() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (it->second->referenceCount() == 1) it = texts_.erase(it);
        else ++it;
    }
}

}  // namespace engine
