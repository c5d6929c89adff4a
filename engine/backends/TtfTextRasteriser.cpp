#include "engine/backends/TtfTextRasteriser.h"

#include <filesystem>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/backends/ttf/FontconfigFinder.h"
#include "engine/backends/ttf/TtfFontFace.h"
#include "engine/base/Log.h"
#include "engine/graphics/FontCache.h"

namespace engine {
namespace {

constexpr const char* kDefaultFontPattern = "sans-serif:lang=zh-cn";

}  // namespace

#ifndef VONARO_DEFAULT_FONT_FILE
#define VONARO_DEFAULT_FONT_FILE ""
#endif
const char* const TtfTextRasteriser::kBuiltInDefaultFont = VONARO_DEFAULT_FONT_FILE;

std::string TtfTextRasteriser::defaultFontFile() {
    std::error_code missing;
    if (!defaultFont_.empty() && std::filesystem::is_regular_file(defaultFont_, missing)) return defaultFont_;
    return findFontFile(kDefaultFontPattern);
}

std::unique_ptr<FontFace> TtfTextRasteriser::openFont(const std::string& file, int points) {
    if (!library_) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) {
            logWarning("TtfTextRasteriser: FreeType does not start");
            return nullptr;
        }
        library_ = std::shared_ptr<FT_LibraryRec_>(library, FT_Done_FreeType);
    }
    return TtfFontFace::open(library_, file, points);
}

void installTtfText() { FontCache::instance().install(std::make_unique<TtfTextRasteriser>()); }

}  // namespace engine
