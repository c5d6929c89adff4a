// Avatars cut round for their round frames: the centred square of any picture's shorter
// side, transparent outside the inscribed circle, the picture's own pixels inside.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/graphics/Image.h"
#include "ui/RoundAvatar.h"

namespace {

// A picture whose pixel (x, y) has red x, green y, blue 7 and alpha 255.
engine::Image gradient(int width, int height) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) rgba.insert(rgba.end(), {uint8_t(x), uint8_t(y), 7, 255});
    engine::Image image;
    image.initWithPixels(width, height, std::move(rgba));
    return image;
}

const uint8_t* pixel(const engine::Image& image, int x, int y) {
    return &image.pixels()[(static_cast<size_t>(y) * static_cast<size_t>(image.width()) + static_cast<size_t>(x)) * 4];
}

TEST(RoundAvatarTest, AnyShapeBecomesTheCentredSquareCutToItsCircle) {
    const struct { int width, height, left, top; } cases[] = {
        {80, 60, 10, 0},  // a 4:3 photo: the middle 60 columns
        {60, 80, 0, 10},  // upright
        {64, 64, 0, 0},
    };
    for (const auto& c : cases) {
        const engine::Image round = roundAvatar(gradient(c.width, c.height));
        const int side = std::min(c.width, c.height);
        ASSERT_EQ(round.width(), side) << c.width << "x" << c.height;
        ASSERT_EQ(round.height(), side);
        const uint8_t* centre = pixel(round, side / 2, side / 2);
        EXPECT_EQ(centre[0], c.left + side / 2) << "the picture's own pixels, from the centred square";
        EXPECT_EQ(centre[1], c.top + side / 2);
        EXPECT_EQ(centre[3], 255);
        for (const auto& [x, y] : {std::pair{0, 0}, {side - 1, 0}, {0, side - 1}, {side - 1, side - 1}})
            EXPECT_EQ(pixel(round, x, y)[3], 0) << "corner " << x << "," << y << " is outside the frame";
        EXPECT_GT(pixel(round, side / 2, 1)[3], 0) << "just inside the rim shows";
        EXPECT_EQ(pixel(round, side / 2, side / 2 + side / 4)[3], 255);
    }
}

TEST(RoundAvatarTest, AnEmptyPictureStaysEmpty) {
    EXPECT_TRUE(roundAvatar(engine::Image{}).empty());
}

}  // namespace
