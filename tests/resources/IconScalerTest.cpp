// The icon's smaller sizes: the scaler keeps an even colour exactly, averages the area each
// output pixel covers (fractional edges included), lets no transparent pixel's colour into
// a visible edge, and refuses what it cannot scale.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "IconScaler.h"

namespace {

using Pixel = std::array<uint8_t, 4>;

engine::Image picture(int side, const std::function<Pixel(int x, int y)>& colour) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (const uint8_t channel : colour(x, y)) rgba.push_back(channel);
    engine::Image image;
    image.initWithPixels(side, side, std::move(rgba));
    return image;
}

Pixel at(const engine::Image& image, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(image.width()) + static_cast<size_t>(x)) * 4;
    const auto& p = image.pixels();
    return {p[i], p[i + 1], p[i + 2], p[i + 3]};
}

engine::Image scaled(const engine::Image& source, int side) {
    engine::Image out;
    std::string error;
    EXPECT_TRUE(icons::scaleDown(source, side, out, error)) << error;
    return out;
}

TEST(IconScalerTest, AnEvenColourStaysExactAtEverySize) {
    const Pixel colour{200, 120, 40, 180};
    const engine::Image source = picture(256, [&](int, int) { return colour; });
    for (const int side : {128, 64, 48, 1}) {
        const engine::Image out = scaled(source, side);
        ASSERT_EQ(out.width(), side);
        ASSERT_EQ(out.height(), side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) ASSERT_EQ(at(out, x, y), colour) << side << " at " << x << "," << y;
    }
}

TEST(IconScalerTest, EachPixelIsTheMeanOfTheAreaItCovers) {
    // Columns 0 and 1 white, 2 black: three source pixels into two output pixels of 1.5 each.
    const engine::Image source = picture(3, [](int x, int) -> Pixel {
        const uint8_t v = x < 2 ? 255 : 0;
        return {v, v, v, 255};
    });
    const engine::Image out = scaled(source, 2);
    EXPECT_EQ(at(out, 0, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(at(out, 1, 0), (Pixel{85, 85, 85, 255})) << "half a white pixel and a whole black one";
}

TEST(IconScalerTest, TransparentPixelsLendNoColourToTheEdge) {
    // Red on the left half, fully transparent black on the right.
    const engine::Image source = picture(4, [](int x, int) -> Pixel {
        return x < 2 ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 0, 0};
    });
    const engine::Image out = scaled(source, 1);
    EXPECT_EQ(at(out, 0, 0), (Pixel{255, 0, 0, 128})) << "half covered, still fully red";
}

TEST(IconScalerTest, RefusesWhatItCannotScale) {
    const engine::Image square = picture(8, [](int, int) { return Pixel{1, 2, 3, 4}; });
    engine::Image wide;
    wide.initWithPixels(8, 4, std::vector<uint8_t>(8 * 4 * 4, 0));
    struct Case {
        const engine::Image* source;
        int side;
        const char* why;
    };
    for (const Case& c : {Case{&square, 9, "larger"}, Case{&square, 0, "zero"}, Case{&wide, 2, "not square"},
                          Case{&square, -1, "negative"}}) {
        engine::Image out = picture(2, [](int, int) { return Pixel{9, 9, 9, 9}; });
        std::string error;
        EXPECT_FALSE(icons::scaleDown(*c.source, c.side, out, error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
        EXPECT_EQ(out.width(), 2) << c.why << ": the output is left as it was";
    }
}

}  // namespace
