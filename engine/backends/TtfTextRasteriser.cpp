#include "engine/backends/TtfTextRasteriser.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/graphics/FontCache.h"

namespace engine {
namespace {

constexpr const char* kDefaultFontPattern = "sans-serif:lang=zh-cn";
constexpr SDL_Color kWhite{255, 255, 255, 255};

// The rendered surface as straight-alpha RGBA rows.
Image toImage(SDL_Surface* rendered) {
    Image image;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        logWarning("TtfTextRasteriser: cannot convert rendered text: %s", SDL_GetError());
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

// An SDL_ttf font, closed with the face.
class TtfFontFace : public FontFace {
public:
    explicit TtfFontFace(TTF_Font* font) : font_(font) {}
    ~TtfFontFace() override { TTF_CloseFont(font_); }
    TtfFontFace(const TtfFontFace&) = delete;
    TtfFontFace& operator=(const TtfFontFace&) = delete;

    [[nodiscard]] float lineHeight() const override { return float(TTF_FontHeight(font_)); }

    Image render(const std::string& text) override {
        SDL_Surface* rendered = text.find('\n') == std::string::npos
                                    ? TTF_RenderUTF8_Blended(font_, text.c_str(), kWhite)
                                    : TTF_RenderUTF8_Blended_Wrapped(font_, text.c_str(), kWhite, 0);
        if (!rendered) {
            logWarning("TtfTextRasteriser: cannot render \"%s\": %s", text.c_str(), TTF_GetError());
            return Image();
        }
        Image image = toImage(rendered);
        SDL_FreeSurface(rendered);
        return image;
    }

private:
    TTF_Font* font_;
};

}  // namespace

std::string TtfTextRasteriser::defaultFontFile() {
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
    if (path.empty()) logWarning("TtfTextRasteriser: fontconfig finds no font for \"%s\"", kDefaultFontPattern);
    return path;
}

std::unique_ptr<FontFace> TtfTextRasteriser::openFont(const std::string& file, int points) {
    if (!ready_) {
        if (TTF_Init() != 0) {
            logWarning("TtfTextRasteriser: SDL_ttf does not start: %s", TTF_GetError());
            return nullptr;
        }
        ready_ = true;
    }
    TTF_Font* font = TTF_OpenFont(file.c_str(), points);
    if (!font) {
        logWarning("TtfTextRasteriser: cannot open font file %s: %s", file.c_str(), TTF_GetError());
        return nullptr;
    }
    return std::make_unique<TtfFontFace>(font);
}

void installTtfText() { FontCache::instance().install(std::make_unique<TtfTextRasteriser>()); }

}  // namespace engine
