#include "engine/render/PixelSpans.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VONARO_SPANS_AVX2 1
#endif

// Every product x * y / 255 is rounded to the nearest integer, computed without a division
// as t = x * y + 128, (t + (t >> 8)) >> 8: an opaque source replaces the destination, a
// clear one leaves it untouched, and each result is within one step of exact arithmetic.
// The scalar tails compute exactly what the vector loops do. Where the processor has AVX2
// (checked once at run time), the blends and adds take eight pixels at a time first, and
// texels are sampled with gathers; a row of eight or more then ends in one masked step of
// the same arithmetic, and shorter rows take the scalar tail.

namespace engine::spans {
namespace {

constexpr uint32_t kRedBlue = 0x00FF00FF;
constexpr uint32_t kAlphaGreen = 0xFF00FF00;

constexpr uint32_t kHalfPair = 0x00800080;

// round(d * f / 255) on all four channels at once, two per 32-bit half; f in 0..255.
inline uint32_t scale(uint32_t d, uint32_t f) {
    uint32_t rb = (d & kRedBlue) * f + kHalfPair;
    rb = ((rb + ((rb >> 8) & kRedBlue)) >> 8) & kRedBlue;
    uint32_t ag = ((d >> 8) & kRedBlue) * f + kHalfPair;
    ag = (ag + ((ag >> 8) & kRedBlue)) & kAlphaGreen;
    return rb | ag;
}

inline uint32_t blendPixel(uint32_t d, uint32_t s) { return s + scale(d, 255 - (s >> 24)); }

inline uint32_t modulatePixel(uint32_t s, Modulation m) {
    return packPixel(mul255(s & 255, m.r), mul255((s >> 8) & 255, m.g), mul255((s >> 16) & 255, m.b),
                     mul255(s >> 24, m.a));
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
    __m128i half = _mm_set1_epi16(128);
    __m128i full = _mm_set1_epi16(255);
    __m128i by257 = _mm_set1_epi16(257);
    __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
};

inline __m128i load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(uint32_t* p, __m128i x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); }

// round(x / 255) for products x of two 8-bit values, 16 bits a lane: with t = x + 128,
// (t * 257) >> 16 equals (t + (t >> 8)) >> 8 for every t below 65536, in one multiply.
inline __m128i div255(__m128i x, const Vectors& v) {
    return _mm_mulhi_epu16(_mm_add_epi16(x, v.half), v.by257);
}

inline __m128i broadcastAlpha(__m128i pair) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pair, 0xFF), 0xFF);
}

// Two source pixels over two destination pixels, both 16 bits a channel.
inline __m128i blend2(__m128i d, __m128i s, const Vectors& v) {
    const __m128i inverse = _mm_sub_epi16(v.full, broadcastAlpha(s));
    return _mm_add_epi16(s, div255(_mm_mullo_epi16(d, inverse), v));
}

inline __m128i blend4(__m128i d, __m128i s, const Vectors& v) {
    const __m128i lo = blend2(_mm_unpacklo_epi8(d, v.zero), _mm_unpacklo_epi8(s, v.zero), v);
    const __m128i hi = blend2(_mm_unpackhi_epi8(d, v.zero), _mm_unpackhi_epi8(s, v.zero), v);
    return _mm_packus_epi16(lo, hi);
}

// Two pixels' channels (16 bits each) times the factors.
inline __m128i modulate2(__m128i s, __m128i factors, const Vectors& v) {
    return div255(_mm_mullo_epi16(s, factors), v);
}

inline __m128i modulate4(__m128i s, __m128i factors, const Vectors& v) {
    return _mm_packus_epi16(modulate2(_mm_unpacklo_epi8(s, v.zero), factors, v),
                            modulate2(_mm_unpackhi_epi8(s, v.zero), factors, v));
}

inline __m128i blendModulated4(__m128i d, __m128i s, __m128i factors, const Vectors& v) {
    const __m128i lo = blend2(_mm_unpacklo_epi8(d, v.zero), modulate2(_mm_unpacklo_epi8(s, v.zero), factors, v), v);
    const __m128i hi = blend2(_mm_unpackhi_epi8(d, v.zero), modulate2(_mm_unpackhi_epi8(s, v.zero), factors, v), v);
    return _mm_packus_epi16(lo, hi);
}

inline __m128i factorsOf(Modulation m) { return _mm_setr_epi16(m.r, m.g, m.b, m.a, m.r, m.g, m.b, m.a); }

inline bool allOpaque(__m128i s, const Vectors& v) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, v.alphaMask), v.alphaMask)) == 0xFFFF;
}
inline bool allClear(__m128i s, const Vectors& v) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(s, v.zero)) == 0xFFFF;
}

#endif

#if defined(VONARO_SPANS_AVX2)

#define AVX2_FN __attribute__((target("avx2")))

AVX2_FN inline __m256i div255x8(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Lanes below `remaining` (1..7) set: the pixels past the last group of eight of a row,
// read and written with masked loads and stores that never touch the pixels after them.
AVX2_FN inline __m256i tailMask(size_t remaining) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(remaining)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}
AVX2_FN inline __m256i loadMasked(const uint32_t* p, __m256i mask) {
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), mask);
}
AVX2_FN inline void storeMasked(uint32_t* p, __m256i mask, __m256i x) {
    _mm256_maskstore_epi32(reinterpret_cast<int*>(p), mask, x);
}

// Pixels with 16 bits a channel (four per register): s over d.
AVX2_FN inline __m256i blendWide(__m256i d, __m256i s) {
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m256i inverse = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha);
    return _mm256_add_epi16(s, div255x8(_mm256_mullo_epi16(d, inverse)));
}

// Eight pixels of src over dst; with `modulate`, the source is multiplied by `factors` first.
template <bool modulate>
AVX2_FN inline __m256i blendEight(__m256i d, __m256i s, __m256i factors) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
    if (modulate) {
        slo = div255x8(_mm256_mullo_epi16(slo, factors));
        shi = div255x8(_mm256_mullo_epi16(shi, factors));
    }
    const __m256i lo = blendWide(_mm256_unpacklo_epi8(d, zero), slo);
    const __m256i hi = blendWide(_mm256_unpackhi_epi8(d, zero), shi);
    return _mm256_packus_epi16(lo, hi);
}

AVX2_FN inline __m256i factorsOf8(Modulation m) {
    return _mm256_setr_epi16(m.r, m.g, m.b, m.a, m.r, m.g, m.b, m.a, m.r, m.g, m.b, m.a, m.r, m.g, m.b, m.a);
}

// Eight pixels at a time, the last few of a row of eight or more with masked loads and
// stores; returns how many were done (none of a row shorter than eight, left to the callers'
// tails). With `modulate`, the source is multiplied by `factors` first.
template <bool modulate>
AVX2_FN size_t blendAvx2(uint32_t* dst, const uint32_t* src, size_t count, Modulation m) {
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i factors = factorsOf8(m);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (_mm256_testz_si256(s, s)) continue;  // all clear
        __m256i* out = reinterpret_cast<__m256i*>(dst + i);
        if (!modulate && _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, alphaMask), alphaMask)) == -1) {
            _mm256_storeu_si256(out, s);
            continue;
        }
        _mm256_storeu_si256(out, blendEight<modulate>(_mm256_loadu_si256(out), s, factors));
    }
    if (i == 0 || i == count) return i;
    const __m256i mask = tailMask(count - i);
    storeMasked(dst + i, mask, blendEight<modulate>(loadMasked(dst + i, mask), loadMasked(src + i, mask), factors));
    return count;
}

// The texel index (v >> 16) * rowLength + (u >> 16) of eight walk positions.
AVX2_FN inline __m256i texelIndex(__m256i u, __m256i v, __m256i rowLength) {
    return _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(v, 16), rowLength), _mm256_srai_epi32(u, 16));
}

// Eight texels a step with one gather, the last few of a walk of eight or more with a masked
// gather; returns how many were done.
AVX2_FN size_t sampleAvx2(uint32_t* out, const uint32_t* texels, int stride, Walk w, size_t count) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i u = _mm256_add_epi32(_mm256_set1_epi32(w.u), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(w.du)));
    __m256i v = _mm256_add_epi32(_mm256_set1_epi32(w.v), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(w.dv)));
    // Eight steps at once wrap as the lanes do; every position actually sampled is in range.
    const __m256i stepU = _mm256_set1_epi32(static_cast<int>(8u * static_cast<uint32_t>(w.du)));
    const __m256i stepV = _mm256_set1_epi32(static_cast<int>(8u * static_cast<uint32_t>(w.dv)));
    const __m256i rowLength = _mm256_set1_epi32(stride);
    const int* base = reinterpret_cast<const int*>(texels);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_i32gather_epi32(base, texelIndex(u, v, rowLength), 4));
        u = _mm256_add_epi32(u, stepU);
        v = _mm256_add_epi32(v, stepV);
    }
    if (i == 0 || i == count) return i;
    // Lanes past the walk's end are neither read nor written.
    const __m256i mask = tailMask(count - i);
    const __m256i texel =
        _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, texelIndex(u, v, rowLength), mask, 4);
    storeMasked(out + i, mask, texel);
    return count;
}

// Eight source pixels added to eight destination pixels; with `modulate`, the source is
// multiplied by `factors` first.
template <bool modulate>
AVX2_FN inline __m256i addEight(__m256i d, __m256i s, __m256i factors) {
    const __m256i zero = _mm256_setzero_si256();
    if (modulate)
        s = _mm256_packus_epi16(div255x8(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), factors)),
                                div255x8(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), factors)));
    return _mm256_adds_epu8(d, s);
}

// Additive, eight pixels at a time, the last few of a row of eight or more masked; returns
// how many were done.
template <bool modulate>
AVX2_FN size_t addAvx2(uint32_t* dst, const uint32_t* src, size_t count, Modulation m) {
    const __m256i factors = factorsOf8(m);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i* out = reinterpret_cast<__m256i*>(dst + i);
        _mm256_storeu_si256(out, addEight<modulate>(_mm256_loadu_si256(out), s, factors));
    }
    if (i == 0 || i == count) return i;
    const __m256i mask = tailMask(count - i);
    storeMasked(dst + i, mask, addEight<modulate>(loadMasked(dst + i, mask), loadMasked(src + i, mask), factors));
    return count;
}

// out[i] = row[columns[i]] eight at a time, the last few of a row of eight or more masked;
// returns how many were done.
AVX2_FN size_t gatherAvx2(uint32_t* out, const uint32_t* row, const int* columns, size_t count) {
    const int* base = reinterpret_cast<const int*>(row);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_i32gather_epi32(base, index, 4));
    }
    if (i == 0 || i == count) return i;
    const __m256i mask = tailMask(count - i);
    const __m256i index = _mm256_maskload_epi32(columns + i, mask);
    storeMasked(out + i, mask, _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, index, mask, 4));
    return count;
}

bool hasAvx2() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

#endif

}  // namespace

uint32_t modulate(uint32_t pixel, Modulation m) { return modulatePixel(pixel, m); }

void sample(uint32_t* out, const uint32_t* texels, int stride, Walk walk, size_t count) {
    size_t i = 0;
#if defined(VONARO_SPANS_AVX2)
    if (hasAvx2()) i = sampleAvx2(out, texels, stride, walk, count);
#endif
    // i * du is the distance from the first sample to sample i, in range like both of them.
    int32_t u = walk.u + static_cast<int32_t>(i) * walk.du, v = walk.v + static_cast<int32_t>(i) * walk.dv;
    for (; i < count; ++i, u += walk.du, v += walk.dv) out[i] = texels[(v >> 16) * stride + (u >> 16)];
}

void gather(uint32_t* out, const uint32_t* row, const int* columns, size_t count) {
    size_t i = 0;
#if defined(VONARO_SPANS_AVX2)
    if (hasAvx2()) i = gatherAvx2(out, row, columns, count);
#endif
    for (; i < count; ++i) out[i] = row[columns[i]];
}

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
#if defined(VONARO_SPANS_AVX2)
    if (hasAvx2()) i = blendAvx2<false>(dst, src, count, {});
#endif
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
#if defined(VONARO_SPANS_AVX2)
    if (hasAvx2()) i = blendAvx2<true>(dst, src, count, m);
#endif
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
#if defined(VONARO_SPANS_AVX2)
    if (hasAvx2()) i = addAvx2<false>(dst, src, count, {});
#endif
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) store(dst + i, _mm_adds_epu8(load(dst + i), load(src + i)));
#endif
    for (; i < count; ++i) dst[i] = addPixel(dst[i], src[i]);
}

void addModulated(uint32_t* dst, const uint32_t* src, size_t count, Modulation m) {
    size_t i = 0;
#if defined(VONARO_SPANS_AVX2)
    if (hasAvx2()) i = addAvx2<true>(dst, src, count, m);
#endif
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
    const uint32_t inverse = 255 - alpha;
    size_t i = 0;
#if defined(__SSE2__)
    const Vectors v;
    const __m128i s = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), v.zero);
    const __m128i f = _mm_set1_epi16(static_cast<short>(inverse));
    for (; i + 4 <= count; i += 4) {
        const __m128i d = load(dst + i);
        const __m128i lo = _mm_add_epi16(s, div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, v.zero), f), v));
        const __m128i hi = _mm_add_epi16(s, div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, v.zero), f), v));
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
