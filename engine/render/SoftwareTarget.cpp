/*
 * Draws textured quads and colour fills on the CPU into one array of premultiplied pixels. The
 * draw calls paint nothing: they work out a quad's mapping, bounds and modulation and append a
 * Drawing to the frame's list. endFrame, which capture also runs, compares that list with the one
 * last shown, gathers the changed rectangles and repaints those, or the whole clip when the
 * surface cannot be compared. Each rectangle is painted in recording order, on the calling thread
 * or in bands of rows shared among workers with a scratch buffer each. beginFrame has to come
 * before a frame's drawings, since it empties the list and sets the clip they are cut to.
 */
#include "engine/render/SoftwareTarget.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/SoftwareTexture.h"

namespace engine {
namespace {

using Mapping = SoftwareTarget::Mapping;
using Box = SoftwareTarget::Box;

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
// Below this a determinant counts as singular and a slope as zero, so nothing is divided by it.
constexpr double kTinyFactor = 1e-12;
// A quad is drawn as axis-aligned when its texel coordinates drift by less than this over
// its whole extent along the other axis.
constexpr double kAxisDriftTexels = 1e-3;
// 1.0 in the 16.16 fixed point of spans::Walk.
constexpr double kFixedOne = 65536.0;
// Well inside the range of int (about 2.147e9), so a limited value can be cast and then moved by
// one without overflow.
constexpr double kColumnLimit = 1e9;
// Drawings looked ahead for one that the other frame has next, when two frames' lists differ.
constexpr size_t kLookahead = 8;
// Frames that change less than this share of the clip (1 / kParallelShare) are drawn by the
// calling thread alone: most frames of a song change little, and for them waking the other
// threads costs more than it saves, and a thread the system holds back would hold the frame.
constexpr long kParallelShare = 4;
// Rows a drawing thread takes at a time.
constexpr int kBandRows = 16;

// Sides are widened to long before they are multiplied. Boxes that overlapped would be counted
// twice.
long areaOf(const std::vector<PixelRect>& boxes) {
    long area = 0;
    for (const PixelRect& b : boxes) area += long(b.right - b.left) * long(b.bottom - b.top);
    return area;
}

// Widened to double first, so that inverting and composing add no float rounding of their own.
Mapping toMapping(const AffineTransform& t) {
    auto wide = [](float v) { return static_cast<double>(v); };
    return {wide(t.a), wide(t.b), wide(t.c), wide(t.d), wide(t.tx), wide(t.ty)};
}

// outer(inner(p)).
Mapping composeMappings(const Mapping& outer, const Mapping& inner) {
    return {outer.a * inner.a + outer.c * inner.b,  outer.b * inner.a + outer.d * inner.b,
            outer.a * inner.c + outer.c * inner.d,  outer.b * inner.c + outer.d * inner.d,
            outer.a * inner.tx + outer.c * inner.ty + outer.tx, outer.b * inner.tx + outer.d * inner.ty + outer.ty};
}

bool finite(const Mapping& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

// False when `m` cannot be inverted or holds a non-finite value (nothing is drawn then).
bool invert(const Mapping& m, Mapping& out) {
    if (!finite(m)) return false;
    const double det = m.a * m.d - m.b * m.c;
    if (std::fabs(det) < kTinyFactor) return false;
    out.a = m.d / det;
    out.b = -m.b / det;
    out.c = -m.c / det;
    out.d = m.a / det;
    // The offset undoes the shift after the inverse scale: scale 2 with shift 10 gives a = 0.5 and
    // tx = -(0.5 * 10) = -5, so 10 maps back to 0.
    out.tx = -(out.a * m.tx + out.c * m.ty);
    out.ty = -(out.b * m.tx + out.d * m.ty);
    return true;
}

// Node space -> texel space for a dest rectangle showing a source rectangle (texels, y down).
Mapping nodeToTexel(const Rect& source, const Rect& dest) {
    // Node y runs up and texel y down, hence -sv and an offset taken from dest's top edge. A 64 x
    // 32 source on a 128 x 64 dest at the origin has sv = 0.5 and ty = 32: node y 64 gives texel
    // row 0, node y 0 gives 32. dest must have a non-zero width and height, which drawTexture
    // tests first.
    const double su = double(source.size.width) / double(dest.size.width);
    const double sv = double(source.size.height) / double(dest.size.height);
    return {su, 0, 0, -sv, double(source.origin.x) - double(dest.origin.x) * su,
            double(source.origin.y) + (double(dest.origin.y) + double(dest.size.height)) * sv};
}

// A column coordinate limited to +-kColumnLimit (NaN to the upper one), so that it converts to int.
inline double limitColumn(double x) { return x < kColumnLimit ? (x > -kColumnLimit ? x : -kColumnLimit) : kColumnLimit; }
// floor and ceil of a limited coordinate, without a call into the maths library.
inline int floorColumn(double x) {
    // The cast truncates towards zero, so a negative fraction comes out too high: -1.5 becomes -1,
    // which is greater than x, and is lowered to -2. The argument must have been through
    // limitColumn, since casting an out-of-range double is undefined.
    const int i = static_cast<int>(x);
    return double(i) > x ? i - 1 : i;
}
inline int ceilColumn(double x) {
    // Here a positive fraction is the one that needs moving: 1.5 truncates to 1 and becomes 2,
    // while -1.5 truncates to -1, already its ceiling.
    const int i = static_cast<int>(x);
    return double(i) < x ? i + 1 : i;
}

// Narrows [first, last) to the columns x whose centre maps to lo <= base + k (x + 0.5) < hi;
// `inverse` is 1 / k, or 0 when k is too small to divide by (then the row is all or nothing).
inline void narrow(double k, double inverse, double base, double lo, double hi, int& first, int& last) {
    if (inverse == 0) {
        // Written as a negated range test so that a NaN base empties the span.
        if (!(base >= lo && base < hi)) last = first;
        return;
    }
    // Solves base + k (x + 0.5) for lo and hi. With k = 0.5, base = 0, lo = 0 and hi = 4, t0 is
    // -0.5 and t1 is 7.5, so columns 0 to 7 remain: column 7 maps to 3.75 and column 8 would map
    // to 4.25.
    const double t0 = limitColumn((lo - base) * inverse - 0.5), t1 = limitColumn((hi - base) * inverse - 0.5);
    int from, to;
    if (k > 0) {
        from = ceilColumn(t0);
        to = ceilColumn(t1);
    } else {
        // A falling k swaps the ends: hi, which is excluded, now bounds the left side and lo,
        // which is included, the right. Floor plus one keeps that: k = -1, base = 4, lo = 0, hi =
        // 4 gives t1 = -0.5 and t0 = 3.5, hence columns 0 to 3.
        from = floorColumn(t1) + 1;
        to = floorColumn(t0) + 1;
    }
    // The result may end with first above last, so callers have to test first >= last and not just
    // equality.
    first = std::max(first, from);
    last = std::min(last, to);
}

double inverseOf(double k) { return std::fabs(k) < kTinyFactor ? 0 : 1 / k; }

int32_t toFixed(double texel, int lowest, int highest) {
    // The upper limit is the last fixed-point value still inside texel `highest`: for 63 it is
    // 4194303, and 4194303 >> 16 is 63, where 64.0 would index one texel too far. The result fits
    // 32 bits for indices up to 32767.
    const double clamped = std::clamp(texel, double(lowest), highest + 1 - 1 / kFixedOne);
    return static_cast<int32_t>(clamped * kFixedOne);
}

// alpha must not be 0. Half of it is added to round to nearest: channel 64 at alpha 128 gives
// (16320 + 64) / 128 = 128. The cap covers a channel larger than its alpha.
uint8_t unpremultiply(uint32_t channel, uint32_t alpha) {
    return static_cast<uint8_t>(std::min<uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
}

// Opacity goes into the colour factors too because the pixels are premultiplied: tint 128 at
// opacity 128 gives a colour factor of 64 beside an alpha factor of 128.
spans::Modulation modulationOf(Color3B tint, uint8_t opacity) {
    return {uint8_t(spans::mul255(tint.r, opacity)), uint8_t(spans::mul255(tint.g, opacity)),
            uint8_t(spans::mul255(tint.b, opacity)), opacity};
}

// Exact comparison, here and for transforms: a difference in the last bit makes a drawing count as
// changed, which costs a repaint but leaves no stale pixels.
bool same(const Rect& a, const Rect& b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

bool same(const AffineTransform& a, const AffineTransform& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

PixelRect intersection(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool operator!=(const PixelRect& a, const PixelRect& b) {
    return a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom;
}

// std::clamp lets NaN through, so extent rejects non-finite corners before it calls this.
int clampedInt(double x) { return int(std::clamp(x, -kColumnLimit, kColumnLimit)); }

}  // namespace

// Everything needed to paint a recorded quad, worked out once when it is recorded. The texture
// pointer owns nothing; Drawing::copy keeps its target alive. A null texture goes with `solid`,
// and the painting code must take the solid branch before it reads texels.
struct SoftwareTarget::Quad {
    const SoftwareTexture* texture;  // null for a colour fill
    Mapping toTexel;  // target pixel -> texel (node space for a fill)
    Box box;          // texels that may show
    int texelLeft, texelRight, texelTop, texelBottom;  // inclusive index bounds of the box
    spans::Modulation modulation;
    BlendMode blend;
    bool solid;        // one colour (a fill, or a one-colour picture): rows are colour fills
    uint32_t color;    // that colour, modulated
};

// One recorded draw call. The key says whether it equals a drawing of the shown frame; the rest
// lets any part of it be painted later, in several pieces and from several threads, without
// changing it.
struct SoftwareTarget::Drawing {
    Key key;
    RefPtr<Texture> texture;  // held, so that its address names no other picture while compared
    std::shared_ptr<const SoftwareTexture> copy;  // the pixels it was recorded with (quad.texture)
    Quad quad;
    bool axisAligned = false;
    AxisPlan plan;
    bool replacing = false;  // each pixel it draws becomes its own opaque colour
    PixelRect bounds;        // every pixel it may change; its rows are the rows it visits
};

// Drawings with equal keys are taken to produce equal pixels and are not repainted, so whatever
// affects a drawing's pixels has to be compared here. The clip and the generation apply to the
// whole frame and are compared in endFrame instead.
bool SoftwareTarget::Key::operator==(const Key& o) const {
    return texture == o.texture && revision == o.revision && same(source, o.source) && same(dest, o.dest) &&
           same(transform, o.transform) && color.r == o.color.r && color.g == o.color.g && color.b == o.color.b &&
           color.a == o.color.a && opacity == o.opacity && blend == o.blend;
}

// A size below 1 becomes 1, and the clip starts as the whole surface. clipRight_ and clipBottom_
// read width_ and height_, so those must stay declared before them. The pixels are not allocated
// here but in makeSurface.
SoftwareTarget::SoftwareTarget(int width, int height, Redraw redraw, int workers)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      redraw_(redraw),
      clipRight_(width_),
      clipBottom_(height_),
      generation_(nextRenderGeneration()),
      workers_(workers) {}

// Runs its body once, at the first endFrame. Each worker gets its own row buffers, one surface
// width long, which is enough because a span never leaves the clip.
void SoftwareTarget::makeSurface() {
    if (!pixels_.empty()) return;
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), kOpaqueBlack);
    scratch_.resize(size_t(workers_.count()));
    for (Scratch& scratch : scratch_) {
        scratch.texels.resize(size_t(width_));
        scratch.columns.resize(size_t(width_));
    }
}

SoftwareTarget::~SoftwareTarget() = default;

void SoftwareTarget::beginFrame(const Rect& viewport) {
    // The shown list and the surface keep their contents: the coming frame is compared with them.
    frame_.clear();
    modulatedCopies_.beginFrame(++frameCount_);
    // Cleared here as well as in record, so that a frame without any drawing is still painted and
    // removes what was shown before.
    frameDrawn_ = false;
    // Each far edge is clamped to no less than its near edge, so a viewport off the surface gives
    // an empty clip, not a negative one: x from 120 to 200 on a width of 100 gives 100 and 100.
    clipLeft_ = std::clamp(int(std::lround(viewport.getMinX())), 0, width_);
    clipRight_ = std::clamp(int(std::lround(viewport.getMaxX())), clipLeft_, width_);
    clipTop_ = std::clamp(int(std::lround(viewport.getMinY())), 0, height_);
    clipBottom_ = std::clamp(int(std::lround(viewport.getMaxY())), clipTop_, height_);
}

void SoftwareTarget::endFrame() {
    makeSurface();
    // Nothing was recorded since the last painting, as when capture has already run for this
    // frame.
    if (frameDrawn_) return;
    const PixelRect clip{clipLeft_, clipTop_, clipRight_, clipBottom_};
    // A comparison is useful only if the surface holds a known frame with the same clip and
    // generation. Otherwise the borders are blackened and the clip becomes the one box to paint.
    if (redraw_ == Redraw::Whole || !surfaceKnown_ || shownClip_ != clip || shownGeneration_ != generation_) {
        clearOutsideClip();
        boxes_.clear();
        if (!clip.empty()) boxes_.push_back(clip);
    } else {
        damage_.reset(width_, height_, clip);
        markChanges();
        damage_.rectangles(boxes_);
    }
    redraw(boxes_);
    // Copied, not moved: drawings may still be added after a capture, and painting them needs the
    // complete list, including what lies beneath them.
    if (redraw_ == Redraw::Changes) shown_ = frame_;
    shownClip_ = clip;
    shownGeneration_ = generation_;
    surfaceKnown_ = true;
    frameDrawn_ = true;
}

Image SoftwareTarget::capture() {
    endFrame();
    std::vector<uint8_t> rgba(pixels_.size() * 4);
    uint8_t* out = rgba.data();
    for (uint32_t p : pixels_) {
        const uint32_t a = p >> 24;
        const uint32_t r = p & 255, g = (p >> 8) & 255, b = (p >> 16) & 255;
        // At alpha 255 the division would change nothing, and at 0 it would divide by zero.
        if (a == 255 || a == 0) {
            out[0] = uint8_t(r), out[1] = uint8_t(g), out[2] = uint8_t(b);
        } else {
            out[0] = unpremultiply(r, a), out[1] = unpremultiply(g, a), out[2] = unpremultiply(b, a);
        }
        out[3] = uint8_t(a);
        out += 4;
    }
    Image image;
    image.initWithPixels(width_, height_, std::move(rgba));
    return image;
}

bool SoftwareTarget::extent(const AffineTransform& transform, const Rect& dest, PixelRect& box) const {
    const Vec2 corners[4] = {transform.apply(dest.origin), transform.apply({dest.getMaxX(), dest.getMinY()}),
                             transform.apply({dest.getMinX(), dest.getMaxY()}),
                             transform.apply({dest.getMaxX(), dest.getMaxY()})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return false;
    box.top = std::max(clipTop_, clampedInt(std::floor(double(minY))));
    box.bottom = std::min(clipBottom_, clampedInt(std::ceil(double(maxY))));
    // A pixel is drawn when its centre maps inside; a pixel's margin covers rounding of the corners.
    box.left = std::max(clipLeft_, clampedInt(std::floor(double(minX)) - 1));
    box.right = std::min(clipRight_, clampedInt(std::ceil(double(maxX)) + 1));
    return !box.empty();
}

// Along a row u changes by m.a and v by m.b per pixel, and both limits narrow one span. It starts
// from the clip and not from the box being painted, so a row has the same span whichever piece of
// it is repainted; drawAffine depends on this.
SoftwareTarget::Span SoftwareTarget::rowSpan(const Mapping& m, const Vec2d& inverse, const Box& box, int y) const {
    const double yc = y + 0.5;
    Span span{clipLeft_, clipRight_};
    narrow(m.a, inverse.x, m.c * yc + m.tx, box.u0, box.u1, span.first, span.last);
    narrow(m.b, inverse.y, m.d * yc + m.ty, box.v0, box.v1, span.first, span.last);
    return span;
}

void SoftwareTarget::drawTexture(Texture& texture, const Rect& source, const Rect& dest,
                                 const AffineTransform& transform, Color3B tint, uint8_t opacity, BlendMode blend) {
    // Besides having nothing to show, a zero dest size would be a divisor in nodeToTexel.
    if (opacity == 0 || dest.size.width == 0 || dest.size.height == 0) return;
    if (source.size.width <= 0 || source.size.height <= 0) return;
    std::shared_ptr<const SoftwareTexture> shared = SoftwareTexture::of(texture, generation_);
    const SoftwareTexture& copy = *shared;
    // The source rectangle cut to the picture, in texels. Pixels that map outside it are not
    // drawn, so a source reaching past the picture's edge leaves that part of dest untouched.
    const Box box{std::max(static_cast<double>(source.getMinX()), 0.0),
                  std::min(static_cast<double>(source.getMaxX()), static_cast<double>(copy.width)),
                  std::max(static_cast<double>(source.getMinY()), 0.0),
                  std::min(static_cast<double>(source.getMaxY()), static_cast<double>(copy.height))};
    if (!(box.u0 < box.u1 && box.v0 < box.v1)) return;  // also false for NaN
    Mapping toNode;
    if (!invert(toMapping(transform), toNode)) return;
    PixelRect bounds;
    if (!extent(transform, dest, bounds)) return;

    const Mapping toTexel = composeMappings(nodeToTexel(source, dest), toNode);
    // A NaN dest size passes the == 0 tests, and the min and max in extent skip a NaN after the
    // first corner. It reaches toTexel through the scale factors and is stopped here.
    if (!finite(toTexel)) return;
    // The index bounds are inclusive: a box from 0.5 to 3.2 touches texels 0 to 3, since ceil(3.2)
    // - 1 is 3.
    Quad quad{&copy, toTexel, box,
              int(std::floor(box.u0)), int(std::ceil(box.u1)) - 1, int(std::floor(box.v0)), int(std::ceil(box.v1)) - 1,
              modulationOf(tint, opacity),
              blend, copy.uniform, 0};
    if (quad.solid) quad.color = spans::modulate(copy.pixels[0], quad.modulation);
    // A picture drawn with the same tint and opacity frame after frame blends from its own
    // modulated copy (the same pixels, without the multiply per texel).
    if (blend == BlendMode::Alpha && !quad.solid && !quad.modulation.isIdentity()) {
        if (std::shared_ptr<const SoftwareTexture> premodulated = modulatedCopies_.find(shared, quad.modulation)) {
            // The copy already contains tint and opacity, so the modulation is reset or it would
            // be applied twice. `shared` changes along with the pointer, so the Drawing holds the
            // pixels its quad points to.
            quad.texture = premodulated.get();
            quad.modulation = {};
            shared = std::move(premodulated);
        }
    }
    const double rows = bounds.bottom - bounds.top, columns = clipRight_ - clipLeft_;
    // b is the change of texel row per pixel column, c that of texel column per pixel row. With b
    // = 1e-6 over 800 columns the drift is 0.0008 texels, and one texel row serves the whole pixel
    // row. A quarter turn has large b and c and takes the affine path.
    const bool axisAligned = std::fabs(quad.toTexel.b) * columns < kAxisDriftTexels &&
                             std::fabs(quad.toTexel.c) * rows < kAxisDriftTexels;
    const Key key{&texture, texture.revision(), source, dest, transform, {tint.r, tint.g, tint.b, 255}, opacity, blend};
    // Tint does not touch alpha, so an opaque picture at full opacity hides what is below it
    // whatever its tint.
    record(key, &texture, std::move(shared), quad, bounds, axisAligned,
           copy.opaque && opacity == 255 && blend == BlendMode::Alpha);
}

void SoftwareTarget::fillRect(const Rect& dest, const AffineTransform& transform, Color4B color, uint8_t opacity) {
    const uint32_t alpha = spans::mul255(color.a, opacity);
    if (alpha == 0) return;
    Mapping toNode;
    if (!invert(toMapping(transform), toNode) || !finite(toNode)) return;
    PixelRect bounds;
    if (!extent(transform, dest, bounds)) return;
    // Edges are ordered because a negative size would swap them, and narrow needs lo below hi.
    const Box box{static_cast<double>(std::min(dest.getMinX(), dest.getMaxX())),
                  static_cast<double>(std::max(dest.getMinX(), dest.getMaxX())),
                  static_cast<double>(std::min(dest.getMinY(), dest.getMaxY())),
                  static_cast<double>(std::max(dest.getMinY(), dest.getMaxY()))};
    // Colours are multiplied by the combined alpha, not by the colour's own, so opacity needs no
    // further step when painting.
    const uint32_t premultiplied = spans::premultiply(color.r, color.g, color.b, uint8_t(alpha));
    // The box is in node space, so the inverse transform alone serves as the mapping, and the
    // texel bounds stay 0 because a solid quad reads no texels. It is recorded as not
    // axis-aligned: drawAffine finds each row's span and fills it.
    const Quad quad{nullptr, toNode, box, 0, 0, 0, 0, {}, BlendMode::Alpha, true, premultiplied};
    const Key key{nullptr, 0, {}, dest, transform, color, opacity, BlendMode::Alpha};
    record(key, nullptr, nullptr, quad, bounds, false, alpha == 255);
}

void SoftwareTarget::record(const Key& key, Texture* texture, std::shared_ptr<const SoftwareTexture> copy,
                            const Quad& quad, const PixelRect& bounds, bool axisAligned, bool replacing) {
    Drawing drawing{key, RefPtr<Texture>(texture), std::move(copy), quad, axisAligned, {}, replacing, bounds};
    if (axisAligned) {
        drawing.plan = planAxisAligned(quad, bounds.top, bounds.bottom);
        if (drawing.plan.count == 0) return;
        const AxisPlan& plan = drawing.plan;
        // Replaces the rounded-out columns with the exact ones. drawAxisAligned makes no column
        // test of its own, so these bounds are what keeps it within the quad.
        drawing.bounds.left = plan.span.first;
        drawing.bounds.right = plan.span.first + (plan.unscaled ? plan.runLength : plan.count);
    }
    frame_.push_back(std::move(drawing));
    // A drawing that arrives after a capture makes the next endFrame paint again.
    frameDrawn_ = false;
}

// Walks both lists side by side and marks the bounds of every drawing without a partner. Order
// matters too: for A B shown and B A now, A finds its partner and B is marked from both lists,
// which covers the area where the two overlap and the order can show.
void SoftwareTarget::markChanges() {
    const auto changed = [this](const std::vector<Drawing>& list, size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) damage_.mark(list[k].bounds);
    };
    // First index in `list` after `from`, at most kLookahead on, whose key is `key`; `from` if none.
    const auto ahead = [](const std::vector<Drawing>& list, size_t from, const Key& key) {
        for (size_t k = from + 1; k < list.size() && k <= from + kLookahead; ++k)
            if (list[k].key == key) return k;
        return from;
    };
    size_t i = 0, j = 0;  // in shown_, in frame_
    while (i < shown_.size() && j < frame_.size()) {
        if (shown_[i].key == frame_[j].key) {
            ++i, ++j;
            continue;
        }
        // With A B C shown and A X B C now, B is found one further on in the new list; X alone is
        // marked and the walk goes on with B against B. Without the look ahead one insertion would
        // mark every drawing after it.
        if (const size_t k = ahead(frame_, j, shown_[i].key); k != j) {  // drawings came in
            changed(frame_, j, k);
            j = k;
        } else if (const size_t m = ahead(shown_, i, frame_[j].key); m != i) {  // drawings went
            changed(shown_, i, m);
            i = m;
        } else {  // one drawing changed
            // Both places are marked: the old one has to be uncovered and the new one painted.
            damage_.mark(shown_[i++].bounds);
            damage_.mark(frame_[j++].bounds);
        }
    }
    changed(shown_, i, shown_.size());
    changed(frame_, j, frame_.size());
}

void SoftwareTarget::redraw(const std::vector<PixelRect>& boxes) {
    if (boxes.empty()) return;
    const long clipArea = long(clipRight_ - clipLeft_) * long(clipBottom_ - clipTop_);
    // With a clip of 800 x 600, boxes of less than 120000 pixels in total stay on the calling
    // thread.
    if (workers_.count() == 1 || areaOf(boxes) * kParallelShare < clipArea) {
        for (const PixelRect& box : boxes) redraw(box, scratch_[0]);
        return;
    }
    int top = boxes.front().top, bottom = boxes.front().bottom;
    for (const PixelRect& box : boxes) top = std::min(top, box.top), bottom = std::max(bottom, box.bottom);
    // Band `job` holds rows [top + job * kBandRows, + kBandRows): each row belongs to one band.
    auto drawBand = [&](size_t job, int worker) {
        // Bands share no rows, so two threads do not write the same pixel; the drawings are just
        // read.
        const int from = top + int(job) * kBandRows, to = std::min(from + kBandRows, bottom);
        for (const PixelRect& box : boxes) {
            const PixelRect piece{box.left, std::max(box.top, from), box.right, std::min(box.bottom, to)};
            if (!piece.empty()) redraw(piece, scratch_[size_t(worker)]);
        }
    };
    // Rounded up so that a last partial band is included: 40 rows give (40 + 15) / 16 = 3 bands of
    // 16, 16 and 8 rows.
    workers_.run(size_t((bottom - top + kBandRows - 1) / kBandRows), drawBand);
}

void SoftwareTarget::redraw(const PixelRect& box, Scratch& scratch) {
    // Drawing starts at the last drawing that covers the box with opaque pixels, or from black.
    size_t first = frame_.size();
    while (first > 0 && !replaces(frame_[first - 1], box)) --first;
    // The search leaves `first` one past the covering drawing, or 0 if there is none. With five
    // drawings of which index 2 covers the box, it stops at 3, steps back to 2, and 2, 3 and 4 are
    // painted.
    if (first == 0) {
        for (int y = box.top; y < box.bottom; ++y) spans::fill(row(y) + box.left, kOpaqueBlack, size_t(box.right - box.left));
    } else {
        --first;
    }
    // Recording order must be kept, since each drawing blends over the result of those before it.
    for (size_t k = first; k < frame_.size(); ++k)
        if (frame_[k].bounds.intersects(box)) draw(frame_[k], box, scratch);
}

// True if the drawing hides everything below it in the whole box. Answering false too often merely
// costs extra painting; a wrong true would leave old pixels in the gaps.
bool SoftwareTarget::replaces(const Drawing& drawing, const PixelRect& box) const {
    const PixelRect& b = drawing.bounds;
    if (!drawing.replacing || box.left < b.left || box.right > b.right || box.top < b.top || box.bottom > b.bottom)
        return false;
    const Quad& quad = drawing.quad;
    double v;
    if (drawing.axisAligned) {
        // The bounds hold the exact columns of an axis-aligned drawing, so only its rows remain to
        // be tested.
        for (int y = box.top; y < box.bottom; ++y)
            if (!drawing.plan.showsRow(quad, y, v)) return false;
        return true;
    }
    const Vec2d inverse{inverseOf(quad.toTexel.a), inverseOf(quad.toTexel.b)};
    for (int y = box.top; y < box.bottom; ++y) {
        // A turned quad does not fill its bounds, so each row's span has to contain the box's full
        // width.
        const Span span = rowSpan(quad.toTexel, inverse, quad.box, y);
        if (span.first > box.left || span.last < box.right) return false;
    }
    return true;
}

void SoftwareTarget::clearOutsideClip() {
    const auto fillRows = [this](int from, int to) {
        // Rows lie one after another without gaps, so a strip of full rows is a single fill.
        spans::fill(row(from), kOpaqueBlack, static_cast<size_t>(to - from) * static_cast<size_t>(width_));
    };
    fillRows(0, clipTop_);
    fillRows(clipBottom_, height_);
    if (clipLeft_ == 0 && clipRight_ == width_) return;
    for (int y = clipTop_; y < clipBottom_; ++y) {
        spans::fill(row(y), kOpaqueBlack, size_t(clipLeft_));
        spans::fill(row(y) + clipRight_, kOpaqueBlack, size_t(width_ - clipRight_));
    }
}

void SoftwareTarget::draw(const Drawing& drawing, const PixelRect& box, Scratch& scratch) {
    const PixelRect cut = intersection(box, drawing.bounds);
    if (cut.empty()) return;
    if (drawing.axisAligned) drawAxisAligned(drawing.quad, drawing.plan, cut, scratch);
    else drawAffine(drawing.quad, cut, scratch);
}

void SoftwareTarget::fillSolid(uint32_t* dst, size_t count, const Quad& quad) const {
    if (quad.blend == BlendMode::Additive) spans::addColor(dst, quad.color, count);
    else spans::blendColor(dst, quad.color, count);
}

void SoftwareTarget::compose(uint32_t* dst, const uint32_t* src, size_t count, const Quad& quad) const {
    // Modulation is tested before opacity of the picture: an opaque picture drawn at half opacity
    // is translucent and must be blended. Rows are copied outright only when nothing modulates
    // them.
    const bool plain = quad.modulation.isIdentity();
    if (quad.blend == BlendMode::Additive) {
        if (plain) spans::add(dst, src, count);
        else spans::addModulated(dst, src, count, quad.modulation);
    } else if (!plain) {
        spans::blendModulated(dst, src, count, quad.modulation);
    } else if (quad.texture->opaque) {
        std::memcpy(dst, src, count * sizeof(uint32_t));
    } else {
        spans::blend(dst, src, count);
    }
}

SoftwareTarget::AxisPlan SoftwareTarget::planAxisAligned(const Quad& quad, int top, int bottom) const {
    const Mapping& m = quad.toTexel;
    AxisPlan plan;
    // One list of columns serves all rows. It is evaluated at the middle row, which halves the
    // largest error from the drift. Planning covers the drawing's full bounds, so repainting a
    // part picks the same texels as painting the whole.
    plan.midY = (top + bottom) / 2.0;
    plan.span = {clipLeft_, clipRight_};
    narrow(m.a, inverseOf(m.a), m.c * plan.midY + m.tx, quad.box.u0, quad.box.u1, plan.span.first, plan.span.last);
    // The count stays 0 and record drops the drawing.
    if (plan.span.first >= plan.span.last) return plan;
    plan.count = plan.span.last - plan.span.first;
    const double firstU = m.a * (plan.span.first + 0.5) + m.c * plan.midY + m.tx;
    // Unscaled: texel columns follow pixel columns one to one.
    plan.unscaled = std::fabs(m.a - 1) * plan.count < kAxisDriftTexels;
    plan.firstColumn = std::clamp(int(std::floor(firstU)), quad.texelLeft, quad.texelRight);
    // Rounding may leave the run one texel longer than the picture allows, so it is cut at the
    // last one: first column 10 and last texel 63 allow 63 - 10 + 1 = 54 columns, even if 55
    // pixels were counted.
    plan.runLength = plan.unscaled ? std::min(plan.count, quad.texelRight - plan.firstColumn + 1) : plan.count;
    plan.midX = (plan.span.first + plan.span.last) / 2.0;
    return plan;
}

bool SoftwareTarget::AxisPlan::showsRow(const Quad& quad, int y, double& v) const {
    const Mapping& m = quad.toTexel;
    // The row is judged once, at the middle column, and v is handed back for choosing the texel
    // row. The upper end is excluded, so a row centre on an edge shared by two quads belongs to
    // one of them.
    v = m.b * midX + m.d * (y + 0.5) + m.ty;
    return v >= quad.box.v0 && v < quad.box.v1;
}

void SoftwareTarget::drawAxisAligned(const Quad& quad, const AxisPlan& plan, const PixelRect& cut, Scratch& scratch) {
    const Mapping& m = quad.toTexel;
    const int skip = cut.left - plan.span.first;  // columns of the span left of the cut
    const size_t count = size_t(cut.right - cut.left);
    if (!plan.unscaled && !quad.solid) {
        // Computed once and reused for each row of the cut. Positions come from the absolute pixel
        // column, so they do not depend on where the cut begins.
        for (size_t i = 0; i < count; ++i) {
            const double u = m.a * (double(cut.left) + double(i) + 0.5) + m.c * plan.midY + m.tx;
            scratch.columns[i] = std::clamp(floorColumn(limitColumn(u)), quad.texelLeft, quad.texelRight);
        }
    }
    // An opaque, unmodulated picture can be gathered straight into the surface. The texture is not
    // null here even for a solid quad, since fills are not recorded as axis-aligned.
    const bool direct = quad.blend == BlendMode::Alpha && quad.texture->opaque && quad.modulation.isIdentity();
    for (int y = cut.top; y < cut.bottom; ++y) {
        double v;
        if (!plan.showsRow(quad, y, v)) continue;
        uint32_t* dst = row(y) + cut.left;
        if (quad.solid) {
            fillSolid(dst, count, quad);
            continue;
        }
        const int texelRow = std::clamp(int(std::floor(v)), quad.texelTop, quad.texelBottom);
        const uint32_t* texels =
            quad.texture->pixels.data() + static_cast<size_t>(texelRow) * static_cast<size_t>(quad.texture->width);
        if (plan.unscaled) {
            compose(dst, texels + plan.firstColumn + skip, count, quad);
            continue;
        }
        uint32_t* out = direct ? dst : scratch.texels.data();
        spans::gather(out, texels, scratch.columns.data(), count);
        if (!direct) compose(dst, out, count, quad);
    }
}

void SoftwareTarget::drawAffine(const Quad& quad, const PixelRect& cut, Scratch& scratch) {
    const Mapping& m = quad.toTexel;
    const Vec2d inverse{inverseOf(m.a), inverseOf(m.b)};
    for (int y = cut.top; y < cut.bottom; ++y) {
        const Span span = rowSpan(m, inverse, quad.box, y);
        const int from = std::max(span.first, cut.left), to = std::min(span.last, cut.right);
        if (from >= to) continue;
        uint32_t* dst = row(y) + from;
        if (quad.solid) {
            fillSolid(dst, size_t(to - from), quad);
            continue;
        }
        // The walk is solved over the whole span, then started where the cut begins.
        const int count = span.last - span.first;
        const double x0 = span.first + 0.5, yc = y + 0.5;
        const double u0 = m.a * x0 + m.c * yc + m.tx, v0 = m.b * x0 + m.d * yc + m.ty;
        // Both ends are clamped into the box; every sample between them then is too.
        int32_t u = toFixed(u0, quad.texelLeft, quad.texelRight);
        int32_t v = toFixed(v0, quad.texelTop, quad.texelBottom);
        int32_t du = 0, dv = 0;
        if (count > 1) {
            // Integer division truncates towards zero, so the steps cannot pass the clamped end: a
            // distance of 10 units in 4 samples has step 3 and visits 0, 3, 6 and 9. A single
            // sample keeps step 0, as count - 1 would be a zero divisor.
            du = (toFixed(u0 + m.a * (count - 1), quad.texelLeft, quad.texelRight) - u) / (count - 1);
            dv = (toFixed(v0 + m.b * (count - 1), quad.texelTop, quad.texelBottom) - v) / (count - 1);
        }
        // Advancing by whole steps lands on the samples a full row would use, so a repainted piece
        // joins its surroundings without a seam.
        const int32_t skip = from - span.first;
        u += skip * du;
        v += skip * dv;
        // Must stay below the solid branch, because a fill has no texture to read.
        const bool direct = quad.blend == BlendMode::Alpha && quad.texture->opaque && quad.modulation.isIdentity();
        uint32_t* out = direct ? dst : scratch.texels.data();
        spans::sample(out, quad.texture->pixels.data(), quad.texture->width, {u, v, du, dv}, size_t(to - from));
        if (!direct) compose(dst, out, size_t(to - from), quad);
    }
}

// Asks for the copy with the same generation as drawTexture does; the returned pointer is not
// needed here.
void SoftwareTarget::prepareTexture(Texture& texture) { (void)SoftwareTexture::of(texture, generation_); }

}  // namespace engine
