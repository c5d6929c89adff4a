#pragma once
// Lays out one line of UTF-8 text in one font the way SDL_ttf 2.20 over a shaping engine
// did, so that a label keeps its pixels: each character's nominal glyph (invalid UTF-8 gives
// U+FFFD), the hinted advances FreeType gives, the font's pair kerning, default-ignorable
// characters (U+200B and the like) drawn as nothing. It does not shape: no ligatures, no
// mark stacking, no right-to-left runs. The box is the union of the glyphs' bitmaps on one
// baseline, at least one font height tall, at least the pen's end wide. Owned by one font
// face; its thread.

#include <string_view>
#include <vector>

#include "engine/backends/ttf/PairKerning.h"

namespace engine {

// The font's whole-pixel metrics at its size.
struct FontMetrics {
    int ascent = 0;    // baseline below the top of a line
    int height = 0;    // ascent to descent
    int lineSkip = 0;  // baseline to baseline of two lines
    static FontMetrics of(FT_Face face);
};

struct LineBox {
    struct Glyph {
        FT_UInt glyph = 0;
        FT_Pos x = 0;  // where its origin is drawn, 26.6 from the line's start
    };
    std::vector<Glyph> glyphs;
    int width = 0, height = 0;  // pixels
    int xStart = 0, yStart = 0;  // where the line's origin goes in its box, pixels
};

class LineLayout {
public:
    static constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL;

    LineLayout(FT_Face face, FontMetrics metrics);

    // `line` laid out into `box`; false when one of its glyphs does not load.
    bool layOut(std::string_view line, LineBox& box) const;

private:
    [[nodiscard]] std::vector<PlacedGlyph> glyphsOf(std::string_view line) const;

    FT_Face face_;
    FontMetrics metrics_;
    PairKerning kerning_;
    FT_UInt space_;
};

}  // namespace engine
