#pragma once
// Text over FreeType, in the vonaro_ttf_text target: TrueType and OpenType font files drawn
// as SDL_ttf drew them (ttf/TtfFontFace). The default CJK sans-serif font is the build's
// default font file (VONARO_DEFAULT_FONT_FILE) where that exists, else the one fontconfig
// matches, loaded only then (ttf/FontconfigFinder). A program that shows text calls
// installTtfText() once at start; the engine core renders no text without it. Render thread.

#include <memory>
#include <string>
#include <utility>

#include "engine/graphics/TextRasteriser.h"

struct FT_LibraryRec_;

namespace engine {

class TtfTextRasteriser : public TextRasteriser {
public:
    static const char* const kBuiltInDefaultFont;  // VONARO_DEFAULT_FONT_FILE, may be empty

    // `defaultFont`: the file the default font is where it exists.
    explicit TtfTextRasteriser(std::string defaultFont = kBuiltInDefaultFont) : defaultFont_(std::move(defaultFont)) {}

    [[nodiscard]] std::string defaultFontFile() override;
    std::unique_ptr<FontFace> openFont(const std::string& file, int points) override;

private:
    std::string defaultFont_;
    // FreeType, started with the first font; the faces keep it alive.
    std::shared_ptr<FT_LibraryRec_> library_;
};

// Installs a TtfTextRasteriser into FontCache.
void installTtfText();

}  // namespace engine
