/*
 * Opens a font file and draws text with it into an image. open() picks the charmap and size before
 * constructing the object, because the metrics, kerning and space glyph are read from the face at
 * that point. Rendering lays the text out first to size a canvas, then loads and renders the
 * glyphs again to blend them in, and converts the canvas to RGBA bytes. Both passes share the
 * face's glyph slot, so a face serves one rendering at a time.
 */
#include "engine/backends/ttf/TtfFontFace.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {
namespace {

// Glyphs that are not in colour change just the alpha byte, so the white has to be there from the
// start.
constexpr uint32_t kTransparentWhite = 0x00FFFFFF;

int floorPixels(FT_Pos x) { return int((x & -64) / 64); }

// Coverage 0..255 of pixel `x` of a bitmap row of any grey or mono mode.
uint8_t coverage(const FT_Bitmap& bitmap, const uint8_t* row, unsigned x) {
    switch (bitmap.pixel_mode) {
        // The leftmost pixel is the highest bit: pixel 10 is in byte 1, shifted left by 2.
        case FT_PIXEL_MODE_MONO: return ((unsigned(row[x / 8]) << (x % 8)) & 0x80u) != 0 ? 255 : 0;
        case FT_PIXEL_MODE_GRAY2: {
            // Two bits a pixel, read as SDL_ttf read them.
            const unsigned level = ((unsigned(row[x / 4]) << (2 * (x % 4))) & 0xA0u) >> 6;
            return level ? uint8_t(256 * level / 3 - 1) : 0;
        }
        case FT_PIXEL_MODE_GRAY4: {
            const unsigned level = ((unsigned(row[x / 2]) << (4 * (x % 2))) & 0xF0u) >> 4;
            // Level 15 gives 255 and level 1 gives 16. Level 0 needs its own case, as 0 - 1 would
            // wrap to 255.
            return level ? uint8_t(256 * level / 15 - 1) : 0;
        }
        default: return row[x];
    }
}

// The first face's charmap that SDL_ttf chose: full Unicode first, then the other Unicode ones.
void chooseCharmap(FT_Face face) {
    // Two passes let a full Unicode map win wherever it stands in the list. If neither finds one,
    // the face keeps the charmap it had.
    FT_CharMap found = nullptr;
    for (int i = 0; i < face->num_charmaps && !found; ++i) {
        const FT_CharMap map = face->charmaps[i];
        if (map->platform_id == 3 && map->encoding_id == 10) found = map;
    }
    for (int i = 0; i < face->num_charmaps && !found; ++i) {
        const FT_CharMap map = face->charmaps[i];
        if ((map->platform_id == 3 && (map->encoding_id == 1 || map->encoding_id == 0)) ||
            (map->platform_id == 2 && map->encoding_id == 1) || map->platform_id == 0)
            found = map;
    }
    if (found) FT_Set_Charmap(face, found);
}

bool setSize(FT_Face face, int points) {
    // Zero resolutions mean 72 dpi, so a point is a pixel: 12 becomes 768 in 26.6.
    if (FT_IS_SCALABLE(face)) return FT_Set_Char_Size(face, 0, FT_F26Dot6(points) * 64, 0, 0) == 0;
    // A bitmap font: `points` picks one of its sizes.
    if (face->num_fixed_sizes <= 0) return false;
    // Here `points` is an index, held in range: 12 with three sizes selects the last one, index 2.
    return FT_Select_Size(face, std::clamp(points, 0, face->num_fixed_sizes - 1)) == 0;
}

// Lines of `text` split at "\n"; a "\n" at the very end starts no line.
std::vector<std::string_view> splitLines(std::string_view text) {
    // The result has at least one entry, even for empty text: "a\n\nb" gives "a", "" and "b",
    // while "a\n" gives just "a".
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos || end + 1 == text.size()) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

struct TtfFontFace::Canvas {
    Canvas(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), kTransparentWhite) {}
    int width, height;
    std::vector<uint32_t> pixels;

    [[nodiscard]] Image toImage() const {
        std::vector<uint8_t> rgba(pixels.size() * 4);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint32_t p = pixels[i];
            // Shifting the channels out gives the byte order R, G, B, A whatever the machine's own
            // byte order.
            rgba[4 * i] = uint8_t(p >> 16);
            rgba[4 * i + 1] = uint8_t(p >> 8);
            rgba[4 * i + 2] = uint8_t(p);
            rgba[4 * i + 3] = uint8_t(p >> 24);
        }
        Image image;
        image.initWithPixels(width, height, std::move(rgba));
        return image;
    }
};

std::unique_ptr<TtfFontFace> TtfFontFace::open(std::shared_ptr<FT_LibraryRec_> library, const std::string& file,
                                               int points) {
    FT_Face face = nullptr;
    if (FT_New_Face(library.get(), file.c_str(), 0, &face) != 0) {
        logWarning("TtfTextRasteriser: cannot open font file %s", file.c_str());
        return nullptr;
    }
    chooseCharmap(face);
    if (!setSize(face, points)) {
        logWarning("TtfTextRasteriser: font file %s has no size %d", file.c_str(), points);
        // No object owns the face yet, so it is released by hand, while `library` is still held.
        FT_Done_Face(face);
        return nullptr;
    }
    return std::unique_ptr<TtfFontFace>(new TtfFontFace(std::move(library), face));
}

// `metrics_` is declared before `layout_`, so it is ready when the layout takes it.
TtfFontFace::TtfFontFace(std::shared_ptr<FT_LibraryRec_> library, FT_Face face)
    : library_(std::move(library)), face_(face), metrics_(FontMetrics::of(face)), layout_(face, metrics_) {}

// The body runs before the members are destroyed, so the face is gone before `library_` lets go of
// the library.
TtfFontFace::~TtfFontFace() { FT_Done_Face(face_); }

bool TtfFontFace::drawLine(const LineBox& line, int yOffset, Canvas& canvas) const {
    for (const LineBox::Glyph& placed : line.glyphs) {
        if (FT_Load_Glyph(face_, placed.glyph, LineLayout::kLoadFlags | FT_LOAD_COLOR) != 0 ||
            FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return false;
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // The fraction is dropped exactly as layOut dropped it, so the bitmap lands inside the box
        // measured there.
        const int left = line.xStart + floorPixels(placed.x) + slot->bitmap_left;
        const int top = line.yStart + yOffset + metrics_.ascent - slot->bitmap_top;
        // Clips to the canvas: a top of -3 starts at the bitmap's row 3, and the second test stops
        // at the lower edge. Columns are clipped the same way.
        for (int row = std::max(0, -top); row < int(bitmap.rows) && top + row < canvas.height; ++row) {
            const uint8_t* source = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
            uint32_t* target = canvas.pixels.data() + size_t(top + row) * size_t(canvas.width);
            for (int column = std::max(0, -left); column < int(bitmap.width) && left + column < canvas.width; ++column) {
                uint32_t& pixel = target[left + column];
                if (bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
                    // A colour glyph's own (premultiplied) pixel replaces what is there.
                    const uint8_t* bgra = source + 4 * column;
                    pixel = uint32_t(bgra[3]) << 24 | uint32_t(bgra[2]) << 16 | uint32_t(bgra[1]) << 8 | bgra[0];
                } else {
                    // Coverages combine by OR: 0x80 over 0x40 gives 0xC0. The colour bits stay as
                    // they were.
                    pixel |= uint32_t(coverage(bitmap, source, unsigned(column))) << 24;
                }
            }
        }
    }
    return true;
}

Image TtfFontFace::renderLines(std::string_view text) const {
    LineBox whole;
    // The whole text is measured first, newlines included, which settles the single-line case and
    // gives the minimum height used below.
    if (!layout_.layOut(text, whole)) return {};
    if (whole.width == 0) return {};
    if (text.find('\n') == std::string_view::npos) {
        Canvas canvas(whole.width, whole.height);
        return drawLine(whole, 0, canvas) ? canvas.toImage() : Image();
    }
    // As many lines as "\n" makes, one line skip apart, at least one line tall.
    const std::vector<std::string_view> lines = splitLines(text);
    std::vector<LineBox> boxes(lines.size());
    int width = whole.width;
    // With several lines the whole text's width means nothing, so it is taken from the lines
    // instead; a lone line ended by "\n" keeps at least the whole width.
    if (lines.size() > 1) width = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!layout_.layOut(lines[i], boxes[i])) return {};
        if (lines.size() > 1) width = std::max(width, boxes[i].width);
    }
    const int skip = metrics_.lineSkip;
    // Height 20, skip 24 and three lines give 24 + 48 = 72 rows. splitLines returns at least one
    // line, so the subtraction cannot wrap.
    Canvas canvas(width, std::max(whole.height, skip) + skip * int(lines.size() - 1));
    for (size_t i = 0; i < lines.size(); ++i) {
        // One glyph that fails gives up the whole picture, not just its line.
        if (!drawLine(boxes[i], int(i) * skip, canvas)) return {};
    }
    return canvas.toImage();
}

Image TtfFontFace::render(const std::string& text) {
    // Passing c_str() ends the text at its first NUL byte.
    Image image = renderLines(text.c_str());
    if (image.width() == 0) logWarning("TtfTextRasteriser: cannot render \"%s\"", text.c_str());
    return image;
}

}  // namespace engine
