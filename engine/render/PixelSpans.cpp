#include "engine/render/PixelSpans.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Products use factors on a 0..256 scale and a shift by 8 in place of a division by 255:
// factor(x) = x + (x >> 7) maps 0 -> 0 and 255 -> 256, so an opaque source replaces the
// destination exactly, a clear one leaves it untouched, and every other result is within
// one step of exact. The scalar tails compute exactly what the vector loops do.

namespace engine::spans {
namespace {

constexpr uint32_t kRedBlue = 0x00FF00FF;
constexpr uint32_t kAlphaGreen = 0xFF00FF00;

constexpr uint32_t factor(uint32_t x) { return x + (x >> 7); }

// d * f / 256 on all four channels at once, two per 32-bit half; f in 0..256.
inline uint32_t scale(uint32_t d, uint32_t f) {
    const uint32_t rb = (((d & kRedBlue) * f) >> 8) & kRedBlue;
    const uint32_t ag = (((d >> 8) & kRedBlue) * f) & kAlphaGreen;
    return rb | ag;
}

inline uint32_t blendPixel(uint32_t d, uint32_t s) { return s + scale(d, 256 - factor(s >> 24)); }

inline uint32_t modulatePixel(uint32_t s, Modulation m) {
    return packPixel(((s & 255) * factor(m.r)) >> 8, (((s >> 8) & 255) * factor(m.g)) >> 8,
                     (((s >> 16) & 255) * factor(m.b)) >> 8, ((s >> 24) * factor(m.a)) >> 8);
}

inline uint32_t addPixel(uint32_t d, uint32_t s) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sum = ((d >> shift) & 255) + ((s >> shift) & 255);
        out |= std::min<uint32_t>(sum, 255) << shift;
    }
    return out;
}

#if defined(__SSE2__)

struct Vectors {
    __m128i zero = _mm_setzero_si128();
    __m128i full = _mm_set1_epi16(256);
    __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
};

inline __m128i load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(uint32_t* p, __m128i x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); }

inline __m128i broadcastAlpha(__m128i pair) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pair, 0xFF), 0xFF);
}

// Two source pixels over two destination pixels, both 16 bits a channel.
inline __m128i blend2(__m128i d, __m128i s, const Vectors& v) {
    const __m128i alpha = broadcastAlpha(s);
    const __m128i inverse = _mm_sub_epi16(v.full, _mm_add_epi16(alpha, _mm_srli_epi16(alpha, 7)));
    return _mm_add_epi16(s, _mm_srli_epi16(_mm_mullo_epi16(d, inverse), 8));
}

inline __m128i blend4(__m128i d, __m128i s, const Vectors& v) {
    const __m128i lo = blend2(_mm_unpacklo_epi8(d, v.zero), _mm_unpacklo_epi8(s, v.zero), v);
    const __m128i hi = blend2(_mm_unpackhi_epi8(d, v.zero), _mm_unpackhi_epi8(s, v.zero), v);
    return _mm_packus_epi16(lo, hi);
}

// Two pixels' channels (16 bits each) times the factors.
inline __m128i modulate2(__m128i s, __m128i factors) { return _mm_srli_epi16(_mm_mullo_epi16(s, factors), 8); }

inline __m128i modulate4(__m128i s, __m128i factors, const Vectors& v) {
    return _mm_packus_epi16(modulate2(_mm_unpacklo_epi8(s, v.zero), factors),
                            modulate2(_mm_unpackhi_epi8(s, v.zero), factors));
}

inline __m128i blendModulated4(__m128i d, __m128i s, __m128i factors, const Vectors& v) {
    const __m128i lo = blend2(_mm_unpacklo_epi8(d, v.zero), modulate2(_mm_unpacklo_epi8(s, v.zero), factors), v);
    const __m128i hi = blend2(_mm_unpackhi_epi8(d, v.zero), modulate2(_mm_unpackhi_epi8(s, v.zero), factors), v);
    return _mm_packus_epi16(lo, hi);
}

inline __m128i factorsOf(Modulation m) {
    const short r = short(factor(m.r)), g = short(factor(m.g)), b = short(factor(m.b)), a = short(factor(m.a));
    return _mm_setr_epi16(r, g, b, a, r, g, b, a);
}

inline bool allOpaque(__m128i s, const Vectors& v) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, v.alphaMask), v.alphaMask)) == 0xFFFF;
}
inline bool allClear(__m128i s, const Vectors& v) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(s, v.zero)) == 0xFFFF;
}

#endif

}  // namespace

void fill(uint32_t* dst, uint32_t color, size_t count) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i value = _mm_set1_epi32(static_cast<int>(color));
    for (; i + 4 <= count; i += 4) store(dst + i, value);
#endif
    for (; i < count; ++i) dst[i] = color;
}

void blend(uint32_t* dst, const uint32_t* src, size_t count) {
    size_t i = 0;
#if defined(__SSE2__)
    const Vectors v;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = load(src + i);
        if (allClear(s, v)) continue;
        if (allOpaque(s, v)) store(dst + i, s);
        else store(dst + i, blend4(load(dst + i), s, v));
    }
#endif
    for (; i < count; ++i) dst[i] = blendPixel(dst[i], src[i]);
}

void blendModulated(uint32_t* dst, const uint32_t* src, size_t count, Modulation m) {
    size_t i = 0;
#if defined(__SSE2__)
    const Vectors v;
    const __m128i factors = factorsOf(m);
    for (; i + 4 <= count; i += 4) {
        const __m128i s = load(src + i);
        if (allClear(s, v)) continue;
        store(dst + i, blendModulated4(load(dst + i), s, factors, v));
    }
#endif
    for (; i < count; ++i) dst[i] = blendPixel(dst[i], modulatePixel(src[i], m));
}

void add(uint32_t* dst, const uint32_t* src, size_t count) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) store(dst + i, _mm_adds_epu8(load(dst + i), load(src + i)));
#endif
    for (; i < count; ++i) dst[i] = addPixel(dst[i], src[i]);
}

void addModulated(uint32_t* dst, const uint32_t* src, size_t count, Modulation m) {
    size_t i = 0;
#if defined(__SSE2__)
    const Vectors v;
    const __m128i factors = factorsOf(m);
    for (; i + 4 <= count; i += 4)
        store(dst + i, _mm_adds_epu8(load(dst + i), modulate4(load(src + i), factors, v)));
#endif
    for (; i < count; ++i) dst[i] = addPixel(dst[i], modulatePixel(src[i], m));
}

void blendColor(uint32_t* dst, uint32_t color, size_t count) {
    const uint32_t alpha = color >> 24;
    if (alpha == 255) {
        fill(dst, color, count);
        return;
    }
    if (color == 0) return;
    const uint32_t inverse = 256 - factor(alpha);
    size_t i = 0;
#if defined(__SSE2__)
    const Vectors v;
    const __m128i s = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), v.zero);
    const __m128i f = _mm_set1_epi16(static_cast<short>(inverse));
    for (; i + 4 <= count; i += 4) {
        const __m128i d = load(dst + i);
        const __m128i lo = _mm_add_epi16(s, _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, v.zero), f), 8));
        const __m128i hi = _mm_add_epi16(s, _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, v.zero), f), 8));
        store(dst + i, _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count; ++i) dst[i] = color + scale(dst[i], inverse);
}

void addColor(uint32_t* dst, uint32_t color, size_t count) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i s = _mm_set1_epi32(static_cast<int>(color));
    for (; i + 4 <= count; i += 4) store(dst + i, _mm_adds_epu8(load(dst + i), s));
#endif
    for (; i < count; ++i) dst[i] = addPixel(dst[i], color);
}

}  // namespace engine::spans
