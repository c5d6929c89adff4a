// The picture sizes the game's layouts and note placement are built on: fixed sizes, digit
// and medal atlases made of exact cells, the combo glyphs, the slider lines and the shade.

#include <gtest/gtest.h>

#include "ResourceFiles.h"
#include "engine/graphics/Image.h"

namespace {

engine::Image load(const std::string& name) {
    engine::Image image;
    std::string error;
    EXPECT_TRUE(image.initWithFile((restest::resourcesDir() / name).string(), engine::ImageFormat::Png, &error))
        << name << ": " << error;
    return image;
}

TEST(PictureSizes, FixedSizesMatchTheLayouts) {
    const struct { const char* name; int width, height; } cases[] = {
        {"bubble.png", 100, 100},   {"bubble_d.png", 100, 100},  // note placement bounds follow from them
        {"bg_main.png", 800, 480},  {"bg_main_1.png", 800, 480},
        {"mengban.png", 800, 480},  {"bg_blue.png", 800, 480},
        {"head.png", 64, 64},
    };
    for (const auto& c : cases) {
        const engine::Image image = load(c.name);
        EXPECT_EQ(image.width(), c.width) << c.name;
        EXPECT_EQ(image.height(), c.height) << c.name;
    }
}

TEST(PictureSizes, AtlasesAreExactRowsOfCells) {
    const struct { const char* name; int cells, cellWidth, cellHeight; } cases[] = {
        {"number.png", 5, 24, 22},           // '1' to '5'
        {"score_numbers.png", 10, 21, 24},
        {"result_numbers.png", 10, 38, 35},
        {"spiner_numbers.png", 10, 88, 85},
        {"number_download.png", 11, 20, 28},  // '0' to '9' and the percent sign
        {"medal_scores.png", 3, 95, 111},     // gold, silver, bronze
        {"medal_combos.png", 3, 95, 111},
        {"medal_hits.png", 3, 95, 111},
    };
    for (const auto& c : cases) {
        const engine::Image image = load(c.name);
        EXPECT_EQ(image.width(), c.cells * c.cellWidth) << c.name;
        EXPECT_EQ(image.height(), c.cellHeight) << c.name;
    }
}

TEST(PictureSizes, EveryAtlasCellHoldsAGlyph) {
    // A cell left blank would show as a gap where its digit or medal belongs.
    const struct { const char* name; int cells, cellWidth; } cases[] = {
        {"number.png", 5, 24}, {"score_numbers.png", 10, 21}, {"result_numbers.png", 10, 38},
        {"spiner_numbers.png", 10, 88}, {"number_download.png", 11, 20}, {"medal_scores.png", 3, 95},
        {"medal_combos.png", 3, 95}, {"medal_hits.png", 3, 95},
    };
    for (const auto& c : cases) {
        const engine::Image image = load(c.name);
        for (int cell = 0; cell < c.cells; ++cell) {
            int opaque = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = cell * c.cellWidth; x < (cell + 1) * c.cellWidth && x < image.width(); ++x)
                    opaque += image.pixels()[size_t(y * image.width() + x) * 4 + 3] > 128;
            EXPECT_GT(opaque, c.cellWidth) << c.name << " cell " << cell;
        }
    }
}

TEST(PictureSizes, ComboDigitsHaveTheSignsWidth) {
    // The combo display spaces its digits by the width of "score-x.png".
    const int sign = load("score-x.png").width();
    for (int digit = 0; digit <= 9; ++digit) {
        const std::string name = "score-" + std::to_string(digit) + ".png";
        EXPECT_EQ(load(name).width(), sign) << name;
    }
}

TEST(PictureSizes, SliderLinesGiveSlidersOfOneAndAHalfToTwoNotes) {
    const double note = load("bubble.png").width() * 0.83;
    for (const char* name : {"connect_line1.png", "connect_line2.png", "connect_line3.png"}) {
        const double length = (load("bubble.png").width() + load(name).width() - 140) * 0.83;
        EXPECT_GE(length, 1.5 * note) << name;
        EXPECT_LE(length, 2.0 * note) << name;
    }
}

TEST(PictureSizes, InfoPanelIsTallEnoughForItsThreeSlices) {
    // Drawn in three slices: top 255 and bottom 55 rows around a middle that must exist.
    EXPECT_GT(load("bg_info.png").height(), 310);
}

TEST(PictureSizes, ShadeIsHalfTransparentAndDark) {
    const engine::Image shade = load("mengban.png");
    const auto& px = shade.pixels();
    ASSERT_FALSE(px.empty());
    for (size_t i = 0; i < px.size(); i += 4) {
        ASSERT_GE(px[i + 3], 96) << "pixel " << i / 4;
        ASSERT_LE(px[i + 3], 160) << "pixel " << i / 4;
        ASSERT_LT(std::max({px[i], px[i + 1], px[i + 2]}), 64) << "pixel " << i / 4;
    }
}

}  // namespace
