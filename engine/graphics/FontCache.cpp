#include "engine/graphics/FontCache.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Settings.h"

namespace engine {
namespace {

int toPoints(float size) { return std::max(1, int(std::lround(size))); }

}  // namespace

FontCache& FontCache::instance() {
    static FontCache cache;
    return cache;
}

FontCache::~FontCache() { clear(); }

void FontCache::install(std::unique_ptr<TextRasteriser> rasteriser) {
    clear();
    rasteriser_ = std::move(rasteriser);
}

void FontCache::clear() {
    texts_.clear();
    byName_.clear();
    fonts_.clear();
    defaultSearched_ = false;
    defaultPath_.clear();
}

TextRasteriser* FontCache::rasteriser() {
    if (!rasteriser_ && !missingLogged_) {
        missingLogged_ = true;
        logError("FontCache: no text rasteriser is installed; labels draw nothing");
    }
    return rasteriser_.get();
}

const std::string& FontCache::defaultFontPath() {
    if (!defaultSearched_) {
        TextRasteriser* text = rasteriser();
        if (!text) return defaultPath_;
        defaultSearched_ = true;
        defaultPath_ = text->defaultFontFile();
    }
    return defaultPath_;
}

std::string FontCache::resolve(const std::string& fontName) {
    if (auto mapped = Settings::instance().fontPath(fontName)) return FileUtils::instance().fullPathForFilename(*mapped);
    if (fontName.empty() || fontName == kCjkFontName) return defaultFontPath();
    const std::string file = FileUtils::instance().fullPathForFilename(fontName);
    return FileUtils::instance().isFileExist(file) ? file : std::string();
}

FontFace* FontCache::open(const std::string& path, int points) {
    const auto key = std::make_pair(path, points);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    TextRasteriser* text = rasteriser();
    if (!text) return nullptr;
    std::unique_ptr<FontFace> face = path.empty() ? nullptr : text->openFont(path, points);
    return (fonts_[key] = std::move(face)).get();
}

FontFace* FontCache::font(const std::string& fontName, int points) {
    const auto key = std::make_pair(fontName, points);
    if (auto it = byName_.find(key); it != byName_.end()) return it->second;
    if (!rasteriser()) return nullptr;
    const std::string path = resolve(fontName);
    FontFace* found = open(path, points);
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
    FontFace* f = font(fontName, toPoints(size));
    return f ? f->lineHeight() : 0.f;
}

RefPtr<Texture> FontCache::renderText(const std::string& text, const std::string& fontName, float size) {
    const int points = toPoints(size);
    std::string key = fontName;
    key.append(1, '\0').append(std::to_string(points)).append(1, '\0').append(text);
    if (auto it = texts_.find(key); it != texts_.end()) return it->second;
    FontFace* f = font(fontName, points);
    if (!f) return nullptr;
    Image image;
    if (!text.empty()) image = f->render(text);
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
