/*
 * Turns UTF-8 text into positioned glyph indices and the pixel box they need. Bytes are decoded to
 * characters, characters become glyphs with hinted advances, and the pair kerning adjusts those in
 * place; layOut then walks the result with a pen and loads the glyphs for their extents. Positions
 * stay in 26.6 until the box is worked out. The face needs its size and charmap set before a
 * LineLayout is built, and laying out overwrites the face's glyph slot.
 */
#include "engine/backends/ttf/LineLayout.h"

#include <algorithm>

#include FT_ADVANCES_H

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Masking clears the six fraction bits towards minus infinity, which plain division would not do:
// -1 becomes -64, so pixel -1 and not 0.
int floorPixels(FT_Pos x) { return int((x & -64) / 64); }
int ceilPixels(FT_Pos x) { return floorPixels(x + 63); }

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The next character of `text` from `at` (moved past it); U+FFFD for a malformed sequence,
// which uses up its first byte only.
char32_t nextCharacter(std::string_view text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at++);
    if (lead < 0x80) return lead;
    size_t length = 0;
    char32_t c = 0, lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 1, c = lead & 0x1F, lowest = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 2, c = lead & 0x0F, lowest = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 3, c = lead & 0x07, lowest = 0x10000;
    else return kReplacement;
    // `at` is already past the lead byte, so the subtraction cannot wrap. The leftover
    // continuation bytes of a cut-off sequence give a U+FFFD each.
    if (text.size() - at < length) return kReplacement;
    for (size_t i = 0; i < length; ++i) {
        if (!continuation(byte(at + i))) return kReplacement;
        c = c << 6 | (byte(at + i) & 0x3F);
    }
    // Overlong forms end here: E0 80 80 decodes to 0, below the 0x800 that its length requires.
    // `at` passes the continuation bytes only after this check.
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
    at += length;
    return c;
}

// Characters that are drawn as nothing: Unicode's Default_Ignorable_Code_Point but the Hangul
// fillers and shorthand format controls, which fonts draw as spacing glyphs.
bool defaultIgnorable(char32_t c) {
    const auto in = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
    return c == 0x00AD || c == 0x034F || c == 0x061C || in(0x17B4, 0x17B5) || in(0x180B, 0x180F) ||
           in(0x200B, 0x200F) || in(0x202A, 0x202E) || in(0x2060, 0x206F) || in(0xFE00, 0xFE0F) || c == 0xFEFF ||
           in(0xFFF0, 0xFFF8) || in(0x1D173, 0x1D17A) || in(0xE0000, 0xE0FFF);
}

}  // namespace

FontMetrics FontMetrics::of(FT_Face face) {
    FontMetrics metrics;
    if (FT_IS_SCALABLE(face)) {
        const FT_Fixed scale = face->size->metrics.y_scale;
        metrics.ascent = ceilPixels(FT_MulFix(face->ascender, scale));
        metrics.height = ceilPixels(FT_MulFix(face->ascender - face->descender, scale));
        metrics.lineSkip = ceilPixels(FT_MulFix(face->height, scale));
    } else {
        metrics.ascent = ceilPixels(face->size->metrics.ascender);
        metrics.height = ceilPixels(face->size->metrics.height);
        metrics.lineSkip = metrics.height;
    }
    return metrics;
}

LineLayout::LineLayout(FT_Face face, FontMetrics metrics)
    : face_(face), metrics_(metrics), kerning_(face), space_(FT_Get_Char_Index(face, ' ')) {}

std::vector<PlacedGlyph> LineLayout::glyphsOf(std::string_view line) const {
    std::vector<PlacedGlyph> glyphs;
    size_t at = 0;
    while (at < line.size()) {
        const char32_t c = nextCharacter(line, at);
        PlacedGlyph placed;
        if (defaultIgnorable(c)) {
            // Without a space glyph the character is dropped; otherwise it stays as a hidden space
            // whose advance remains 0.
            if (space_ == 0) continue;
            placed.glyph = space_;
            placed.hidden = true;
        } else {
            placed.glyph = FT_Get_Char_Index(face_, c);
            FT_Fixed advance = 0;
            // 16.16 from FreeType, rounded to 26.6.
            if (FT_Get_Advance(face_, placed.glyph, kLoadFlags, &advance) == 0) placed.advance = (advance + (1 << 9)) >> 10;
        }
        glyphs.push_back(placed);
    }
    kerning_.apply(glyphs);
    return glyphs;
}

bool LineLayout::layOut(std::string_view line, LineBox& box) const {
    box = LineBox();
    // Starting from the origin and the font height gives an empty line width 0 and full height.
    int minX = 0, maxX = 0, minY = 0, maxY = metrics_.height;
    FT_Pos pen = 0;
    for (const PlacedGlyph& placed : glyphsOf(line)) {
        if (FT_Load_Glyph(face_, placed.glyph, kLoadFlags) != 0) return false;
        const FT_GlyphSlot slot = face_->glyph;
        int left = slot->bitmap_left, top = slot->bitmap_top;
        int width = int(slot->bitmap.width), rows = int(slot->bitmap.rows);
        if (left == 0 && top == 0 && width == 0 && rows == 0) {
            // No bitmap box from FreeType: the outline's metrics give it.
            const FT_Glyph_Metrics& m = slot->metrics;
            left = floorPixels(m.horiBearingX);
            top = floorPixels(m.horiBearingY);
            // Right edge rounded up less left edge rounded down: bearing 70 and width 100 give
            // left 1, right 3, width 2.
            width = ceilPixels(m.horiBearingX + m.width) - left;
            rows = ceilPixels(m.height);
        }
        // `offset` shifts this glyph's drawing without moving the pen; `advance` moves the pen for
        // what follows.
        const FT_Pos x = pen + (placed.hidden ? 0 : placed.offset);
        box.glyphs.push_back({placed.glyph, x});
        pen += placed.hidden ? 0 : placed.advance;
        const int glyphX = floorPixels(x) + left, glyphY = metrics_.ascent - top;
        minX = std::min(minX, glyphX);
        maxX = std::max(maxX, glyphX + width);
        minY = std::min(minY, glyphY);
        maxY = std::max(maxY, glyphY + rows);
    }
    // A trailing space has no bitmap, so the pen's end is what makes room for it.
    maxX = std::max(maxX, floorPixels(pen));
    // A glyph reaching 2 pixels left of the origin gives minX -2, so the origin moves to column 2
    // of the box.
    box.xStart = -minX;
    box.yStart = -minY;
    box.width = maxX - minX;
    box.height = maxY - minY;
    return true;
}

}  // namespace engine
