#pragma once
// Text over FreeType, in the vonaro_ttf_text target: TrueType and OpenType font files drawn
// as SDL_ttf drew them (ttf/TtfFontFace), the default CJK sans-serif font found through
// fontconfig, loaded only when that font is asked for (ttf/FontconfigFinder). A program that
// shows text calls installTtfText() once at start; the engine core renders no text without it.
// Render thread.

#include <memory>

#include "engine/graphics/TextRasteriser.h"

struct FT_LibraryRec_;

namespace engine {

class TtfTextRasteriser : public TextRasteriser {
public:
    [[nodiscard]] std::string defaultFontFile() override;
    std::unique_ptr<FontFace> openFont(const std::string& file, int points) override;

private:
    // FreeType, started with the first font; the faces keep it alive.
    std::shared_ptr<FT_LibraryRec_> library_;
};

// Installs a TtfTextRasteriser into FontCache.
void installTtfText();

}  // namespace engine
