#pragma once
// Row operations of the software rasteriser on premultiplied RGBA pixels (one uint32 per
// pixel, bytes R, G, B, A in memory, so alpha is the top byte). Every function works on
// `count` pixels and reads no further; SSE2 handles four pixels at a time where present.

#include <cstddef>
#include <cstdint>

namespace engine::spans {

// Per-channel factors 0..255 applied to a premultiplied source before compositing:
// tint × opacity on the colour channels, opacity on alpha. 255 everywhere leaves it as is.
// Colour factors never exceed the alpha factor, so a modulated pixel stays premultiplied.
struct Modulation {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    [[nodiscard]] bool isIdentity() const { return (r & g & b & a) == 255; }
};

// round(x * y / 255) for x, y in 0..255.
constexpr uint32_t mul255(uint32_t x, uint32_t y) {
    const uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

constexpr uint32_t packPixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

// Straight-alpha RGBA bytes to one premultiplied pixel.
constexpr uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return packPixel(mul255(r, a), mul255(g, a), mul255(b, a), a);
}

// A straight walk through a picture in 16.16 fixed point: sample i lies at column
// (u + i du) >> 16 and row (v + i dv) >> 16.
struct Walk {
    int32_t u, v, du, dv;
};

// A premultiplied pixel modulated as the span operations modulate their sources.
uint32_t modulate(uint32_t pixel, Modulation m);
// Every pixel set to `color`.
void fill(uint32_t* dst, uint32_t color, size_t count);
// The texels along `walk` (rows of `stride` texels); every sample must lie inside the picture.
void sample(uint32_t* out, const uint32_t* texels, int stride, Walk walk, size_t count);
// out[i] = row[columns[i]]: one row of a scaled picture.
void gather(uint32_t* out, const uint32_t* row, const int* columns, size_t count);
// src over dst: dst = src + dst * (255 - src.a) / 255 (each product within one step of exact).
void blend(uint32_t* dst, const uint32_t* src, size_t count);
// The same with the source modulated first.
void blendModulated(uint32_t* dst, const uint32_t* src, size_t count, Modulation m);
// Additive: dst = min(255, dst + src) per channel.
void add(uint32_t* dst, const uint32_t* src, size_t count);
void addModulated(uint32_t* dst, const uint32_t* src, size_t count, Modulation m);
// One premultiplied colour over every pixel (an opaque colour just fills).
void blendColor(uint32_t* dst, uint32_t color, size_t count);
void addColor(uint32_t* dst, uint32_t color, size_t count);

}  // namespace engine::spans
