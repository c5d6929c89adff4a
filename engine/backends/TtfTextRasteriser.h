#pragma once
// Text over SDL2_ttf, with fontconfig finding the default CJK sans-serif font; in the
// vonaro_ttf_text target. A program that shows text calls installTtfText() once at start;
// the engine core renders no text without it.

#include "engine/graphics/TextRasteriser.h"

namespace engine {

class TtfTextRasteriser : public TextRasteriser {
public:
    [[nodiscard]] std::string defaultFontFile() override;
    std::unique_ptr<FontFace> openFont(const std::string& file, int points) override;

private:
    bool ready_ = false;  // SDL_ttf started
};

// Installs a TtfTextRasteriser into FontCache.
void installTtfText();

}  // namespace engine
