#pragma once
// The headless render target: a premultiplied RGBA surface in memory and the rasteriser that
// draws textured quads onto it (nearest texel at each pixel centre). Axis-aligned quads take
// row copies (memcpy when opaque and untinted), scaled ones a column table, rotated and
// sheared ones an affine walk whose columns per row are solved from the quad's edges; a
// picture of one colour is filled without reading its texels.
// The clear of a frame waits for its first drawing: when that is an opaque picture that
// replaces every pixel of the clip, only the border outside the clip is cleared.
// Buffers are sized once, so drawing a frame allocates nothing.

#include <cstdint>
#include <vector>

#include "engine/render/PixelSpans.h"
#include "engine/render/RenderTarget.h"

namespace engine {

struct SoftwareTexture;

class SoftwareTarget : public RenderTarget {
public:
    SoftwareTarget(int width, int height);

    [[nodiscard]] Size outputSize() const override { return {float(width_), float(height_)}; }
    void beginFrame(const Rect& viewport) override;
    [[nodiscard]] Image capture() override;
    void resetDeviceCopies() override { generation_ = nextRenderGeneration(); }
    void prepareTexture(Texture& texture) override;
    [[nodiscard]] uint64_t generation() const override { return generation_; }

    void drawTexture(Texture& texture, const Rect& source, const Rect& dest, const AffineTransform& transform,
                     Color3B tint, uint8_t opacity, BlendMode blend) override;
    void fillRect(const Rect& dest, const AffineTransform& transform, Color4B color, uint8_t opacity) override;

    // An affine map in double precision: u = a*x + c*y + tx, v = b*x + d*y + ty.
    struct Mapping {
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    };
    // A half-open box [u0, u1) × [v0, v1) in mapped coordinates.
    struct Box {
        double u0, u1, v0, v1;
    };
    struct Vec2d {
        double x, y;
    };

private:
    struct Quad;
    struct Span {
        int first;
        int last;  // exclusive
    };
    // How an axis-aligned quad is drawn: the same columns on every row it shows on.
    struct AxisPlan {
        Span span{0, 0};
        int count = 0;  // pixels a row; 0 when no column shows
        double midX = 0, midY = 0;
        bool unscaled = false;  // texel columns follow pixel columns one to one
        int firstColumn = 0;    // the texel column of the first pixel, when unscaled
        int runLength = 0;      // pixels a row that have texels, when unscaled
        // True when row y shows; `v` is then its texel row coordinate.
        bool showsRow(const Quad& quad, int y, double& v) const;
    };

    // Rows and columns of the clip that a quad can touch, from its corners in pixels.
    [[nodiscard]] bool rowRange(const AffineTransform& transform, const Rect& dest, int& top, int& bottom) const;
    // Columns of row `y` whose centres map (through `toBox`) inside `box`, within the clip;
    // `inverse` holds 1 / toBox.a and 1 / toBox.b (0 where those are too small to divide by).
    [[nodiscard]] Span rowSpan(const Mapping& toBox, const Vec2d& inverse, const Box& box, int y) const;
    [[nodiscard]] AxisPlan planAxisAligned(const Quad& quad, int top, int bottom) const;
    [[nodiscard]] uint32_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
    void drawAxisAligned(const Quad& quad, const AxisPlan& plan, int top, int bottom);
    void drawAffine(const Quad& quad, int top, int bottom);
    void compose(uint32_t* dst, const uint32_t* src, size_t count, const Quad& quad) const;
    void fillSolid(uint32_t* dst, size_t count, const Quad& quad) const;
    // True when `quad` sets each pixel it draws to its own opaque colour, whatever was there.
    [[nodiscard]] static bool replacesAll(const Quad& quad);
    // True when the quad draws every pixel of the clip (as drawn by the axis-aligned or affine path).
    [[nodiscard]] bool coversClip(const Quad& quad, const AxisPlan& plan, int top, int bottom) const;
    [[nodiscard]] bool coversClip(const Quad& quad, int top, int bottom) const;
    // Does the frame's pending clear: only outside the clip when the drawing about to happen
    // covers the clip with opaque pixels, else everywhere.
    void settleClear(bool coveredInside);

    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
    std::vector<uint32_t> scratch_;  // one row of sampled texels
    std::vector<int> columns_;       // texel column per pixel column of a scaled quad
    int clipLeft_ = 0, clipTop_ = 0, clipRight_ = 0, clipBottom_ = 0;
    bool clearPending_ = false;  // beginFrame's clear, not done yet
    uint64_t generation_;
};

}  // namespace engine
