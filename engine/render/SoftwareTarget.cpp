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
constexpr double kTinyFactor = 1e-12;
// A quad is drawn as axis-aligned when its texel coordinates drift by less than this over
// its whole extent along the other axis.
constexpr double kAxisDriftTexels = 1e-3;
constexpr double kFixedOne = 65536.0;
constexpr double kColumnLimit = 1e9;

Mapping toMapping(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }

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
    out.tx = -(out.a * m.tx + out.c * m.ty);
    out.ty = -(out.b * m.tx + out.d * m.ty);
    return true;
}

// Node space -> texel space for a dest rectangle showing a source rectangle (texels, y down).
Mapping nodeToTexel(const Rect& source, const Rect& dest) {
    const double su = double(source.size.width) / double(dest.size.width);
    const double sv = double(source.size.height) / double(dest.size.height);
    return {su, 0, 0, -sv, double(source.origin.x) - double(dest.origin.x) * su,
            double(source.origin.y) + (double(dest.origin.y) + double(dest.size.height)) * sv};
}

// A column coordinate limited to +-kColumnLimit (NaN to the lower limit), so that it converts to int.
inline double limitColumn(double x) { return x < kColumnLimit ? (x > -kColumnLimit ? x : -kColumnLimit) : kColumnLimit; }
// floor and ceil of a limited coordinate, without a call into the maths library.
inline int floorColumn(double x) {
    const int i = static_cast<int>(x);
    return double(i) > x ? i - 1 : i;
}
inline int ceilColumn(double x) {
    const int i = static_cast<int>(x);
    return double(i) < x ? i + 1 : i;
}

// Narrows [first, last) to the columns x whose centre maps to lo <= base + k (x + 0.5) < hi;
// `inverse` is 1 / k, or 0 when k is too small to divide by (then the row is all or nothing).
inline void narrow(double k, double inverse, double base, double lo, double hi, int& first, int& last) {
    if (inverse == 0) {
        if (!(base >= lo && base < hi)) last = first;
        return;
    }
    const double t0 = limitColumn((lo - base) * inverse - 0.5), t1 = limitColumn((hi - base) * inverse - 0.5);
    int from, to;
    if (k > 0) {
        from = ceilColumn(t0);
        to = ceilColumn(t1);
    } else {
        from = floorColumn(t1) + 1;
        to = floorColumn(t0) + 1;
    }
    first = std::max(first, from);
    last = std::min(last, to);
}

double inverseOf(double k) { return std::fabs(k) < kTinyFactor ? 0 : 1 / k; }

int32_t toFixed(double texel, int lowest, int highest) {
    const double clamped = std::clamp(texel, double(lowest), highest + 1 - 1 / kFixedOne);
    return static_cast<int32_t>(clamped * kFixedOne);
}

uint8_t unpremultiply(uint32_t channel, uint32_t alpha) {
    return static_cast<uint8_t>(std::min<uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
}

spans::Modulation modulationOf(Color3B tint, uint8_t opacity) {
    return {uint8_t(spans::mul255(tint.r, opacity)), uint8_t(spans::mul255(tint.g, opacity)),
            uint8_t(spans::mul255(tint.b, opacity)), opacity};
}

}  // namespace

struct SoftwareTarget::Quad {
    const SoftwareTexture* texture;
    Mapping toTexel;  // target pixel -> texel
    Box box;          // texels that may show
    int texelLeft, texelRight, texelTop, texelBottom;  // inclusive index bounds of the box
    spans::Modulation modulation;
    BlendMode blend;
    bool solid;        // a one-colour picture: rows are colour fills
    uint32_t color;    // that colour, modulated
};

SoftwareTarget::SoftwareTarget(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), kOpaqueBlack),
      scratch_(static_cast<size_t>(width_)),
      columns_(static_cast<size_t>(width_)),
      clipRight_(width_),
      clipBottom_(height_),
      generation_(nextRenderGeneration()) {}

void SoftwareTarget::beginFrame(const Rect& viewport) {
    clearPending_ = true;
    clipLeft_ = std::clamp(int(std::lround(viewport.getMinX())), 0, width_);
    clipRight_ = std::clamp(int(std::lround(viewport.getMaxX())), clipLeft_, width_);
    clipTop_ = std::clamp(int(std::lround(viewport.getMinY())), 0, height_);
    clipBottom_ = std::clamp(int(std::lround(viewport.getMaxY())), clipTop_, height_);
}

Image SoftwareTarget::capture() {
    if (clearPending_) settleClear(false);
    std::vector<uint8_t> rgba(pixels_.size() * 4);
    uint8_t* out = rgba.data();
    for (uint32_t p : pixels_) {
        const uint32_t a = p >> 24;
        const uint32_t r = p & 255, g = (p >> 8) & 255, b = (p >> 16) & 255;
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

bool SoftwareTarget::rowRange(const AffineTransform& transform, const Rect& dest, int& top, int& bottom) const {
    const Vec2 corners[4] = {transform.apply(dest.origin), transform.apply({dest.getMaxX(), dest.getMinY()}),
                             transform.apply({dest.getMinX(), dest.getMaxY()}),
                             transform.apply({dest.getMaxX(), dest.getMaxY()})};
    float minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    if (!std::isfinite(minY) || !std::isfinite(maxY)) return false;
    top = std::max(clipTop_, int(std::clamp<double>(std::floor(minY), -kColumnLimit, kColumnLimit)));
    bottom = std::min(clipBottom_, int(std::clamp<double>(std::ceil(maxY), -kColumnLimit, kColumnLimit)));
    return top < bottom;
}

SoftwareTarget::Span SoftwareTarget::rowSpan(const Mapping& m, const Vec2d& inverse, const Box& box, int y) const {
    const double yc = y + 0.5;
    Span span{clipLeft_, clipRight_};
    narrow(m.a, inverse.x, m.c * yc + m.tx, box.u0, box.u1, span.first, span.last);
    narrow(m.b, inverse.y, m.d * yc + m.ty, box.v0, box.v1, span.first, span.last);
    return span;
}

void SoftwareTarget::drawTexture(Texture& texture, const Rect& source, const Rect& dest,
                                 const AffineTransform& transform, Color3B tint, uint8_t opacity, BlendMode blend) {
    if (opacity == 0 || dest.size.width == 0 || dest.size.height == 0) return;
    if (source.size.width <= 0 || source.size.height <= 0) return;
    const SoftwareTexture& copy = SoftwareTexture::of(texture, generation_);
    const Box box{std::max<double>(source.getMinX(), 0), std::min<double>(source.getMaxX(), copy.width),
                  std::max<double>(source.getMinY(), 0), std::min<double>(source.getMaxY(), copy.height)};
    if (!(box.u0 < box.u1 && box.v0 < box.v1)) return;  // also false for NaN
    Mapping toNode;
    if (!invert(toMapping(transform), toNode)) return;
    int top, bottom;
    if (!rowRange(transform, dest, top, bottom)) return;

    const Mapping toTexel = composeMappings(nodeToTexel(source, dest), toNode);
    if (!finite(toTexel)) return;
    Quad quad{&copy, toTexel, box,
              int(std::floor(box.u0)), int(std::ceil(box.u1)) - 1, int(std::floor(box.v0)), int(std::ceil(box.v1)) - 1,
              modulationOf(tint, opacity),
              blend, copy.uniform, 0};
    if (quad.solid) quad.color = spans::modulate(copy.pixels[0], quad.modulation);
    const double rows = bottom - top, columns = clipRight_ - clipLeft_;
    const bool axisAligned = std::fabs(quad.toTexel.b) * columns < kAxisDriftTexels &&
                             std::fabs(quad.toTexel.c) * rows < kAxisDriftTexels;
    if (axisAligned) {
        const AxisPlan plan = planAxisAligned(quad, top, bottom);
        if (clearPending_) settleClear(replacesAll(quad) && coversClip(quad, plan, top, bottom));
        drawAxisAligned(quad, plan, top, bottom);
    } else {
        if (clearPending_) settleClear(replacesAll(quad) && coversClip(quad, top, bottom));
        drawAffine(quad, top, bottom);
    }
}

bool SoftwareTarget::replacesAll(const Quad& quad) {
    return quad.blend == BlendMode::Alpha && quad.texture->opaque && quad.modulation.a == 255;
}

bool SoftwareTarget::coversClip(const Quad& quad, const AxisPlan& plan, int top, int bottom) const {
    if (top > clipTop_ || bottom < clipBottom_) return false;
    if (plan.span.first > clipLeft_ || plan.span.last < clipRight_) return false;
    if (plan.unscaled && plan.runLength < plan.count) return false;
    double v;
    for (int y = clipTop_; y < clipBottom_; ++y)
        if (!plan.showsRow(quad, y, v)) return false;
    return true;
}

bool SoftwareTarget::coversClip(const Quad& quad, int top, int bottom) const {
    if (top > clipTop_ || bottom < clipBottom_) return false;
    const Vec2d inverse{inverseOf(quad.toTexel.a), inverseOf(quad.toTexel.b)};
    for (int y = clipTop_; y < clipBottom_; ++y) {
        const Span span = rowSpan(quad.toTexel, inverse, quad.box, y);
        if (span.first > clipLeft_ || span.last < clipRight_) return false;
    }
    return true;
}

void SoftwareTarget::settleClear(bool coveredInside) {
    clearPending_ = false;
    if (!coveredInside) {
        spans::fill(pixels_.data(), kOpaqueBlack, pixels_.size());
        return;
    }
    // Only the border outside the clip: above it, below it, and left and right of each row.
    const auto fillRows = [this](int from, int to) {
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

void SoftwareTarget::fillSolid(uint32_t* dst, size_t count, const Quad& quad) const {
    if (quad.blend == BlendMode::Additive) spans::addColor(dst, quad.color, count);
    else spans::blendColor(dst, quad.color, count);
}

void SoftwareTarget::compose(uint32_t* dst, const uint32_t* src, size_t count, const Quad& quad) const {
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
    plan.midY = (top + bottom) / 2.0;
    plan.span = {clipLeft_, clipRight_};
    narrow(m.a, inverseOf(m.a), m.c * plan.midY + m.tx, quad.box.u0, quad.box.u1, plan.span.first, plan.span.last);
    if (plan.span.first >= plan.span.last) return plan;
    plan.count = plan.span.last - plan.span.first;
    const double firstU = m.a * (plan.span.first + 0.5) + m.c * plan.midY + m.tx;
    // Unscaled: texel columns follow pixel columns one to one.
    plan.unscaled = std::fabs(m.a - 1) * plan.count < kAxisDriftTexels;
    plan.firstColumn = std::clamp(int(std::floor(firstU)), quad.texelLeft, quad.texelRight);
    plan.runLength = plan.unscaled ? std::min(plan.count, quad.texelRight - plan.firstColumn + 1) : plan.count;
    plan.midX = (plan.span.first + plan.span.last) / 2.0;
    return plan;
}

bool SoftwareTarget::AxisPlan::showsRow(const Quad& quad, int y, double& v) const {
    const Mapping& m = quad.toTexel;
    v = m.b * midX + m.d * (y + 0.5) + m.ty;
    return v >= quad.box.v0 && v < quad.box.v1;
}

void SoftwareTarget::drawAxisAligned(const Quad& quad, const AxisPlan& plan, int top, int bottom) {
    if (plan.count == 0) return;
    const Mapping& m = quad.toTexel;
    const int count = plan.count;
    if (!plan.unscaled && !quad.solid) {
        for (int i = 0; i < count; ++i) {
            const double u = m.a * (plan.span.first + i + 0.5) + m.c * plan.midY + m.tx;
            columns_[size_t(i)] = std::clamp(int(std::floor(u)), quad.texelLeft, quad.texelRight);
        }
    }
    const bool direct = quad.blend == BlendMode::Alpha && quad.texture->opaque && quad.modulation.isIdentity();
    for (int y = top; y < bottom; ++y) {
        double v;
        if (!plan.showsRow(quad, y, v)) continue;
        uint32_t* dst = row(y) + plan.span.first;
        if (quad.solid) {
            fillSolid(dst, size_t(count), quad);
            continue;
        }
        const int texelRow = std::clamp(int(std::floor(v)), quad.texelTop, quad.texelBottom);
        const uint32_t* texels =
            quad.texture->pixels.data() + static_cast<size_t>(texelRow) * static_cast<size_t>(quad.texture->width);
        if (plan.unscaled) {
            compose(dst, texels + plan.firstColumn, size_t(plan.runLength), quad);
            continue;
        }
        uint32_t* out = direct ? dst : scratch_.data();
        for (size_t i = 0; i < size_t(count); ++i) out[i] = texels[columns_[i]];
        if (!direct) compose(dst, out, size_t(count), quad);
    }
}

void SoftwareTarget::drawAffine(const Quad& quad, int top, int bottom) {
    const Mapping& m = quad.toTexel;
    const uint32_t* texels = quad.texture->pixels.data();
    const int stride = quad.texture->width;
    const bool direct = quad.blend == BlendMode::Alpha && quad.texture->opaque && quad.modulation.isIdentity();
    const Vec2d inverse{inverseOf(m.a), inverseOf(m.b)};
    for (int y = top; y < bottom; ++y) {
        const Span span = rowSpan(m, inverse, quad.box, y);
        if (span.first >= span.last) continue;
        const int count = span.last - span.first;
        uint32_t* dst = row(y) + span.first;
        if (quad.solid) {
            fillSolid(dst, size_t(count), quad);
            continue;
        }
        const double x0 = span.first + 0.5, yc = y + 0.5;
        const double u0 = m.a * x0 + m.c * yc + m.tx, v0 = m.b * x0 + m.d * yc + m.ty;
        // Both ends are clamped into the box; every sample between them then is too.
        int32_t u = toFixed(u0, quad.texelLeft, quad.texelRight);
        int32_t v = toFixed(v0, quad.texelTop, quad.texelBottom);
        int32_t du = 0, dv = 0;
        if (count > 1) {
            du = (toFixed(u0 + m.a * (count - 1), quad.texelLeft, quad.texelRight) - u) / (count - 1);
            dv = (toFixed(v0 + m.b * (count - 1), quad.texelTop, quad.texelBottom) - v) / (count - 1);
        }
        uint32_t* out = direct ? dst : scratch_.data();
        spans::sample(out, texels, stride, {u, v, du, dv}, size_t(count));
        if (!direct) compose(dst, out, size_t(count), quad);
    }
}

void SoftwareTarget::fillRect(const Rect& dest, const AffineTransform& transform, Color4B color, uint8_t opacity) {
    const uint32_t alpha = spans::mul255(color.a, opacity);
    if (alpha == 0) return;
    Mapping toNode;
    if (!invert(toMapping(transform), toNode) || !finite(toNode)) return;
    int top, bottom;
    if (!rowRange(transform, dest, top, bottom)) return;
    const Box box{std::min(dest.getMinX(), dest.getMaxX()), std::max(dest.getMinX(), dest.getMaxX()),
                  std::min(dest.getMinY(), dest.getMaxY()), std::max(dest.getMinY(), dest.getMaxY())};
    const uint32_t premultiplied = spans::premultiply(color.r, color.g, color.b, uint8_t(alpha));
    const Vec2d inverse{inverseOf(toNode.a), inverseOf(toNode.b)};
    if (clearPending_) settleClear(false);
    for (int y = top; y < bottom; ++y) {
        const Span span = rowSpan(toNode, inverse, box, y);
        if (span.first < span.last)
            spans::blendColor(row(y) + span.first, premultiplied,
                              size_t(span.last - span.first));
    }
}

void SoftwareTarget::prepareTexture(Texture& texture) { (void)SoftwareTexture::of(texture, generation_); }

}  // namespace engine
