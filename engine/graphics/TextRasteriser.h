#pragma once
// Turns text into pixels for FontCache. The engine brings none: a program installs one at
// start (FontCache::install); without it labels draw nothing. A rasteriser knows font files
// only; which file a font name stands for is FontCache's rule. Render thread.

#include <memory>
#include <string>

#include "engine/graphics/Image.h"

namespace engine {

// One font file opened at one size. FontCache owns the faces it opens.
class FontFace {
public:
    virtual ~FontFace() = default;
    // Height of one line in points.
    [[nodiscard]] virtual float lineHeight() const = 0;
    // The white, straight-alpha picture of UTF-8 `text` (not empty; "\n" breaks lines). An
    // empty Image, logged, when it cannot be rendered.
    virtual Image render(const std::string& text) = 0;
};

class TextRasteriser {
public:
    virtual ~TextRasteriser() = default;
    // The file of the default CJK sans-serif font (the build's or the system's); empty when there is none.
    [[nodiscard]] virtual std::string defaultFontFile() = 0;
    // `file` opened at `points`; null, logged, when it does not open.
    virtual std::unique_ptr<FontFace> openFont(const std::string& file, int points) = 0;
};

}  // namespace engine
