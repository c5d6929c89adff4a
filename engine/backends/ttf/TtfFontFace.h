#pragma once
// One font file opened through FreeType at one size: its line height and its text drawn
// white on transparent, pixel for pixel as SDL_ttf 2.20's blended rendering drew it: hinted
// glyphs in 256 levels of coverage, and where two glyphs overlap, the bitwise OR of their
// coverages. Lines break at "\n" only; each line is laid out alone, the picture as wide as the
// widest. Owned by FontCache; render thread.

#include <memory>
#include <string>

#include "engine/backends/ttf/LineLayout.h"
#include "engine/graphics/TextRasteriser.h"

namespace engine {

class TtfFontFace : public FontFace {
public:
    // `file`'s first face at `points`; null, logged, when it does not open. The face keeps
    // `library` alive.
    static std::unique_ptr<TtfFontFace> open(std::shared_ptr<FT_LibraryRec_> library, const std::string& file,
                                             int points);
    ~TtfFontFace() override;
    TtfFontFace(const TtfFontFace&) = delete;
    TtfFontFace& operator=(const TtfFontFace&) = delete;

    [[nodiscard]] float lineHeight() const override { return float(metrics_.height); }
    Image render(const std::string& text) override;

private:
    TtfFontFace(std::shared_ptr<FT_LibraryRec_> library, FT_Face face);

    // ARGB pixels, as SDL_ttf's surface held them.
    struct Canvas;
    bool drawLine(const LineBox& line, int yOffset, Canvas& canvas) const;
    [[nodiscard]] Image renderLines(std::string_view text) const;

    std::shared_ptr<FT_LibraryRec_> library_;
    FT_Face face_;
    FontMetrics metrics_;
    LineLayout layout_;
};

}  // namespace engine
