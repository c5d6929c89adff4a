#pragma once
// The headless render target: a premultiplied RGBA surface in memory and the rasteriser that
// draws textured quads onto it (nearest texel at each pixel centre). Axis-aligned quads take
// row copies (memcpy when opaque and untinted), scaled ones a column table, rotated and
// sheared ones an affine walk whose columns per row are solved from the quad's edges; a
// picture of one colour is filled without reading its texels.
// A frame is recorded, then drawn at its end (endFrame, or capture): only where it differs
// from the frame on the surface. Drawings are matched in order against the last frame's; the
// boxes of those that changed, came or went are redrawn from black, or from the last opaque
// picture that covers the box, so every pixel comes out as a whole redraw would make it.
// Row spans, texel walks and column tables are solved against the whole clip and only then
// cut to the box being redrawn, so the box never changes a pixel's value.
// The boxes are drawn in bands of rows shared out among a few drawing threads (SoftwareWorkers):
// each pixel is drawn by one thread, by the same drawings in the same order, so the pixels do
// not depend on the number of threads.
// The recorded drawings hold their textures and the texture copies they were recorded with
// until the next frame is drawn. The surface (opaque black until a frame is drawn) and the
// threads' buffers are made when the first frame is drawn or captured, so a target that never
// draws costs neither; buffers are sized once, so drawing a frame allocates nothing once the
// first frames are done.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/DamageGrid.h"
#include "engine/render/PixelSpans.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/SoftwareModulatedCopies.h"
#include "engine/render/SoftwareWorkers.h"
#include "engine/graphics/Texture.h"

namespace engine {

struct SoftwareTexture;

class SoftwareTarget : public RenderTarget {
public:
    // What endFrame draws: only where the frame changed, or the whole frame every time.
    enum class Redraw { Changes, Whole };
    // `workers`: threads that draw a frame, the caller's included (1: the caller alone).
    SoftwareTarget(int width, int height, Redraw redraw = Redraw::Changes,
                   int workers = SoftwareWorkers::defaultCount());
    ~SoftwareTarget() override;
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;

    [[nodiscard]] int workers() const { return workers_.count(); }
    [[nodiscard]] Size outputSize() const override { return {float(width_), float(height_)}; }
    void beginFrame(const Rect& viewport) override;
    void endFrame() override;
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
    // What a drawing was asked to do: equal keys draw equal pixels within one generation.
    struct Key {
        const Texture* texture = nullptr;  // null for a colour fill
        uint64_t revision = 0;
        Rect source, dest;
        AffineTransform transform;
        Color4B color;  // tint and opacity, or the fill's colour
        uint8_t opacity = 0;
        BlendMode blend = BlendMode::Alpha;
        bool operator==(const Key& o) const;
    };
    struct Drawing;
    // One drawing thread's buffers.
    struct Scratch {
        std::vector<uint32_t> texels;  // one row of sampled texels
        std::vector<int> columns;      // texel column per pixel column of a scaled quad
    };

    // Rows of the clip that a quad can touch, and its columns with a pixel to spare on each
    // side, from its corners in pixels.
    [[nodiscard]] bool extent(const AffineTransform& transform, const Rect& dest, PixelRect& box) const;
    // Columns of row `y` whose centres map (through `toBox`) inside `box`, within the clip;
    // `inverse` holds 1 / toBox.a and 1 / toBox.b (0 where those are too small to divide by).
    [[nodiscard]] Span rowSpan(const Mapping& toBox, const Vec2d& inverse, const Box& box, int y) const;
    [[nodiscard]] AxisPlan planAxisAligned(const Quad& quad, int top, int bottom) const;
    // The surface and the drawing threads' buffers, on first use.
    void makeSurface();
    [[nodiscard]] uint32_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
    void record(const Key& key, Texture* texture, std::shared_ptr<const SoftwareTexture> copy, const Quad& quad,
                const PixelRect& bounds, bool axisAligned, bool replacing);

    // Drawing, limited to the pixels of `cut`. Threads may draw at once into disjoint cuts.
    void draw(const Drawing& drawing, const PixelRect& cut, Scratch& scratch);
    void drawAxisAligned(const Quad& quad, const AxisPlan& plan, const PixelRect& cut, Scratch& scratch);
    void drawAffine(const Quad& quad, const PixelRect& cut, Scratch& scratch);
    void compose(uint32_t* dst, const uint32_t* src, size_t count, const Quad& quad) const;
    void fillSolid(uint32_t* dst, size_t count, const Quad& quad) const;
    // True when the drawing sets every pixel of `box` to an opaque colour of its own.
    [[nodiscard]] bool replaces(const Drawing& drawing, const PixelRect& box) const;

    // Marks the boxes of the drawings that differ between the frame on the surface and this one.
    void markChanges();
    // Draws the boxes again from the recorded frame, in bands of rows on the drawing threads.
    void redraw(const std::vector<PixelRect>& boxes);
    // Draws `box` again from the recorded frame.
    void redraw(const PixelRect& box, Scratch& scratch);
    void clearOutsideClip();

    int width_;
    int height_;
    Redraw redraw_;
    std::vector<uint32_t> pixels_;  // empty until makeSurface
    std::vector<Scratch> scratch_;  // one a drawing thread, from makeSurface
    int clipLeft_ = 0, clipTop_ = 0, clipRight_ = 0, clipBottom_ = 0;
    uint64_t generation_;

    std::vector<Drawing> frame_;   // this frame's drawings, in order
    std::vector<Drawing> shown_;   // the drawings whose pixels are on the surface
    bool frameDrawn_ = true;       // frame_ is on the surface
    bool surfaceKnown_ = false;    // shown_ describes the surface, for shownClip_ and shownGeneration_
    PixelRect shownClip_;
    uint64_t shownGeneration_ = 0;
    DamageGrid damage_;
    SoftwareModulatedCopies modulatedCopies_;
    uint64_t frameCount_ = 0;
    std::vector<PixelRect> boxes_;  // the damaged boxes of a frame
    SoftwareWorkers workers_;       // last: its threads stop before the buffers they draw into go
};

}  // namespace engine
