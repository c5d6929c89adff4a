// Text over FreeType (engine/backends/TtfTextRasteriser): the pictures SDL_ttf 2.20 drew for
// the same texts in the default font, pair kerning, line breaks, characters drawn as nothing,
// malformed UTF-8, and a font file that does not open.

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/backends/TtfTextRasteriser.h"
#include "engine/backends/ttf/PairKerning.h"

using namespace engine;

namespace {

uint64_t pixelHash(const Image& image) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a over the RGBA bytes
    for (uint8_t byte : image.pixels()) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

class TtfTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        fontFile_ = rasteriser_.defaultFontFile();
        if (fontFile_.empty()) GTEST_SKIP() << "no default CJK font (fonts-wqy-microhei)";
    }
    std::unique_ptr<FontFace> open(int points) {
        auto face = rasteriser_.openFont(fontFile_, points);
        EXPECT_NE(face, nullptr);
        return face;
    }
    // How many columns of `image` have any coverage.
    static int inkedColumns(const Image& image) {
        int inked = 0;
        for (int x = 0; x < image.width(); ++x) {
            bool any = false;
            for (int y = 0; y < image.height() && !any; ++y)
                any = image.pixels()[(size_t(y) * size_t(image.width()) + size_t(x)) * 4 + 3] != 0;
            inked += any;
        }
        return inked;
    }

    TtfTextRasteriser rasteriser_;
    std::string fontFile_;
};

// Drawn by SDL_ttf 2.20.1 over FreeType 2.12.1 and WenQuanYi Micro Hei: the labels keep
// their pixels when the text backend changes.
TEST_F(TtfTextTest, DrawsWhatSdlTtfDrew) {
    struct Case {
        const char* text;
        int points, width, height;
        uint64_t hash;
    };
    const Case cases[] = {
        {"AVATAR Tour", 20, 114, 24, 0x0df3f4723c9ed175ull},
        {"黑体 中文测试", 20, 125, 24, 0x3da6d25b165b04e9ull},
        {"first line\nsecond, longer line\n", 20, 171, 48, 0x796cd972ee09a4b0ull},
        {"Score: 1,234,567", 20, 147, 24, 0x644ad8254fbabf2aull},
        {"x\n\ny", 20, 10, 72, 0xbe01178abe34d4f3ull},
        {"AVATAR Tour", 32, 184, 38, 0x6802625cf054914aull},
        {"黑体 中文测试", 32, 200, 38, 0x4536fedea1aaf7ebull},
        {"first line\nsecond, longer line\n", 32, 270, 76, 0x61a80966faf123d6ull},
        {"Score: 1,234,567", 32, 239, 38, 0x9b98a5454871fbe9ull},
        {"x\n\ny", 32, 16, 114, 0x97c7684050fd6907ull},
    };
    if (fontFile_.find("wqy-microhei") == std::string::npos) GTEST_SKIP() << "the default font is " << fontFile_;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Image image = open(c.points)->render(c.text);
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
        EXPECT_EQ(pixelHash(image), c.hash);
    }
}

// The default font kerns Latin pairs in its GPOS table: "AV" closes up, a glyph drawn as
// nothing between them is passed over, digits do not kern.
TEST_F(TtfTextTest, PairKerningComesFromTheFontsGpos) {
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, fontFile_.c_str(), 0, &face), 0);
    ASSERT_EQ(FT_Set_Char_Size(face, 0, 32 * 64, 0, 0), 0);
    const PairKerning kerning(face);
    const auto kerned = [&](const std::vector<char32_t>& text) {
        std::vector<PlacedGlyph> line;
        for (char32_t c : text) line.push_back({FT_Get_Char_Index(face, c), 0, 0, c == 0x200B});
        kerning.apply(line);
        std::vector<FT_Pos> advances;
        for (const PlacedGlyph& glyph : line) advances.push_back(glyph.advance);
        return advances;
    };
    EXPECT_LT(kerned({'A', 'V'})[0], 0);
    EXPECT_EQ(kerned({'A', 0x200B, 'V'})[0], kerned({'A', 'V'})[0]);
    EXPECT_EQ(kerned({'V', 'A'})[1], 0);  // the second glyph of a pair keeps its advance
    EXPECT_EQ(kerned({'1', '1'}), (std::vector<FT_Pos>{0, 0}));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST_F(TtfTextTest, LinesAreOneLineSkipApartAndAsWideAsTheWidest) {
    auto face = open(20);
    const Image one = face->render("short"), wide = face->render("a much longer line");
    const Image two = face->render("short\na much longer line");
    EXPECT_EQ(two.width(), wide.width());
    EXPECT_GT(two.height(), one.height());
    // A "\n" at the end starts no line; an empty line between two does take its place.
    EXPECT_EQ(face->render("short\n").height(), one.height());
    EXPECT_GT(face->render("x\n\ny").height(), face->render("x\ny").height());
}

TEST_F(TtfTextTest, DefaultIgnorablesDrawAsNothing) {
    auto face = open(24);
    const Image plain = face->render("AVA");
    for (const char* hidden : {"A\u200bVA", "AV\u00adA", "\ufeffAVA"}) {
        SCOPED_TRACE(hidden);
        const Image image = face->render(hidden);
        EXPECT_EQ(image.width(), plain.width());
        EXPECT_EQ(image.pixels(), plain.pixels());
    }
}

TEST_F(TtfTextTest, MalformedUtf8DrawsReplacementsAndStopsAtNul) {
    auto face = open(24);
    const Image broken = face->render("a\xff\xc3z");
    EXPECT_GT(inkedColumns(broken), inkedColumns(face->render("az")));
    EXPECT_EQ(face->render(std::string("ab\0cd", 5)).pixels(), face->render("ab").pixels());
    // Only what is drawn as nothing: no picture, not a crash.
    EXPECT_EQ(face->render("\u200b").width(), 0);
}

TEST_F(TtfTextTest, TheDefaultFontIsTheGivenFileWhereItExistsElseFontconfigs) {
    EXPECT_EQ(TtfTextRasteriser(__FILE__).defaultFontFile(), __FILE__);
    const std::string matched = TtfTextRasteriser("/nonexistent/default.ttc").defaultFontFile();
    EXPECT_FALSE(matched.empty());
    EXPECT_NE(matched, "/nonexistent/default.ttc");
    EXPECT_EQ(TtfTextRasteriser("").defaultFontFile(), matched);
}

TEST_F(TtfTextTest, AFileThatIsNoFontDoesNotOpen) {
    EXPECT_EQ(rasteriser_.openFont("/nonexistent/font.ttf", 20), nullptr);
    EXPECT_EQ(rasteriser_.openFont(__FILE__, 20), nullptr);
}

}  // namespace
