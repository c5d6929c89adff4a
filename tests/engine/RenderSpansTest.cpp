// The software rasteriser's row operations: the four-at-a-time loops and the one-at-a-time
// tails give the same pixels, results stay within one step of exact arithmetic, an opaque
// source replaces and a clear one leaves the destination alone.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/render/PixelSpans.h"

using namespace engine;

namespace {

constexpr size_t kCount = 8 * 32 + 4 + 3;  // groups of eight and of four, and a scalar tail

uint32_t channel(uint32_t p, int i) { return (p >> (8 * i)) & 255; }

struct Pixels {
    std::vector<uint32_t> src, dst;
};

// Random premultiplied pixels, with runs of clear and of opaque ones among them.
Pixels randomPixels(unsigned seed) {
    std::mt19937 random(seed);
    Pixels p;
    for (size_t i = 0; i < kCount; ++i) {
        const uint32_t kind = random() % 4;
        const uint8_t a = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(random());
        p.src.push_back(spans::premultiply(uint8_t(random()), uint8_t(random()), uint8_t(random()), a));
        p.dst.push_back(spans::premultiply(uint8_t(random()), uint8_t(random()), uint8_t(random()), 255));
    }
    return p;
}

using Span = void (*)(uint32_t*, const uint32_t*, size_t, spans::Modulation);

void plainBlend(uint32_t* d, const uint32_t* s, size_t n, spans::Modulation) { spans::blend(d, s, n); }
void plainAdd(uint32_t* d, const uint32_t* s, size_t n, spans::Modulation) { spans::add(d, s, n); }
void colorBlend(uint32_t* d, const uint32_t* s, size_t n, spans::Modulation) { spans::blendColor(d, s[0], n); }

// Exact result of one channel, in real arithmetic.
double exact(uint32_t s, uint32_t d, int i, spans::Modulation m, bool additive) {
    const double factors[4] = {double(m.r), double(m.g), double(m.b), double(m.a)};
    const double sc = channel(s, i) * factors[i] / 255, sa = channel(s, 3) * m.a / 255.0;
    return additive ? std::min(255.0, sc + channel(d, i)) : sc + channel(d, i) * (1 - sa / 255);
}

TEST(RenderSpansTest, VectorAndScalarPathsAgreeAndStayNearExact) {
    struct Case {
        const char* what;
        Span span;
        spans::Modulation modulation;
        bool additive;
    };
    const Case cases[] = {
        {"blend", plainBlend, {}, false},
        {"blend tinted", spans::blendModulated, {100, 45, 128, 128}, false},  // tint × opacity
        {"blend half opacity", spans::blendModulated, {128, 128, 128, 128}, false},
        {"add", plainAdd, {}, true},
        {"add modulated", spans::addModulated, {77, 12, 36, 77}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (unsigned seed = 1; seed <= 4; ++seed) {
            const Pixels in = randomPixels(seed);
            std::vector<uint32_t> together = in.dst, oneByOne = in.dst;
            c.span(together.data(), in.src.data(), kCount, c.modulation);
            for (size_t i = 0; i < kCount; ++i) c.span(&oneByOne[i], &in.src[i], 1, c.modulation);
            ASSERT_EQ(together, oneByOne);
            for (size_t i = 0; i < kCount; ++i)
                for (int ch = 0; ch < 4; ++ch)
                    ASSERT_NEAR(channel(together[i], ch), exact(in.src[i], in.dst[i], ch, c.modulation, c.additive), 1.5)
                        << "pixel " << i << " channel " << ch;
        }
    }
}

TEST(RenderSpansTest, OpaqueReplacesClearKeepsAndColoursFill) {
    const Pixels in = randomPixels(9);
    for (uint32_t source : {spans::premultiply(10, 20, 30, 255), 0u}) {
        std::vector<uint32_t> viaPictures = in.dst, viaColour = in.dst;
        const std::vector<uint32_t> sources(kCount, source);
        spans::blend(viaPictures.data(), sources.data(), kCount);
        spans::blendColor(viaColour.data(), source, kCount);
        EXPECT_EQ(viaPictures, source ? sources : in.dst);
        EXPECT_EQ(viaColour, viaPictures);
    }
    const uint32_t halfGreen = spans::premultiply(0, 255, 0, 128);
    std::vector<uint32_t> together = in.dst, oneByOne = in.dst;
    colorBlend(together.data(), &halfGreen, kCount, {});
    for (size_t i = 0; i < kCount; ++i) colorBlend(&oneByOne[i], &halfGreen, 1, {});
    EXPECT_EQ(together, oneByOne);
    std::vector<uint32_t> filled(kCount);
    spans::fill(filled.data(), halfGreen, kCount);
    EXPECT_EQ(filled, std::vector<uint32_t>(kCount, halfGreen));
    // A colour modulated as pictures are gives what blending that picture gives.
    const spans::Modulation dim{255, 128, 255, 128};
    std::vector<uint32_t> picture = in.dst, colour = in.dst;
    spans::blendModulated(picture.data(), std::vector<uint32_t>(kCount, halfGreen).data(), kCount, dim);
    spans::blendColor(colour.data(), spans::modulate(halfGreen, dim), kCount);
    EXPECT_EQ(picture, colour);
}

}  // namespace
