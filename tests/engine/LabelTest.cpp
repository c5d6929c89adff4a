// Text labels over the installed text rasteriser: sizes, re-rendering, tint, windows onto the text, the CJK
// default font and the fallback for fonts that are missing.

#include "RenderTestSupport.h"
#include "engine/graphics/FontCache.h"
#include "engine/nodes/Label.h"
#include "engine/platform/Settings.h"

using namespace engine;
using namespace rendertest;

namespace {

constexpr const char* kCjk = "黑体";

class LabelTest : public RenderFixture {
protected:
    void TearDown() override {
        Settings::instance().reset();
        FontCache::instance().clear();
        RenderFixture::TearDown();
    }

    // How many pixels in the label's box are lit, and the brightest colour among them.
    int litPixels(const Image& image, const Label& label, Color4B* brightest = nullptr) const {
        const Rect box = label.boundingBox();
        int lit = 0;
        int best = -1;
        for (int y = int(kHeight - box.getMaxY()); y < int(kHeight - box.getMinY()); ++y)
            for (int x = int(box.getMinX()); x < int(box.getMaxX()); ++x) {
                const Color4B c = pixelAt(image, x, y);
                const int sum = c.r + c.g + c.b;
                lit += sum > 0;
                if (sum > best && brightest) best = sum, *brightest = c;
            }
        return lit;
    }
};

TEST_F(LabelTest, ContentSizeIsTheRenderedSize) {
    RefPtr<Label> shortText = Label::create("Hi", kCjk, 20);
    RefPtr<Label> longText = Label::create("Hi there, player", kCjk, 20);
    RefPtr<Label> bigger = Label::create("Hi", kCjk, 40);
    RefPtr<Label> twoLines = Label::create("Hi\nthere", kCjk, 20);
    RefPtr<Label> empty = Label::create("", kCjk, 20);
    ASSERT_TRUE(shortText && longText && bigger && twoLines && empty);
    const float line = FontCache::instance().lineHeight(kCjk, 20);
    EXPECT_GT(line, 15);
    EXPECT_GT(shortText->getContentSize().width, 5);
    EXPECT_FLOAT_EQ(shortText->getContentSize().height, line);
    EXPECT_EQ(shortText->getContentSize().width, shortText->getTexture()->getPixelsWide());
    EXPECT_GT(longText->getContentSize().width, 4 * shortText->getContentSize().width);
    EXPECT_GT(bigger->getContentSize().height, 1.8f * line);
    EXPECT_GE(twoLines->getContentSize().height, 2 * line - 1);
    EXPECT_EQ(empty->getContentSize(), Size(0, line));
    EXPECT_EQ(shortText->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(LabelTest, SetStringRendersOnlyWhenTheTextChanges) {
    RefPtr<Label> label = Label::create("100", kCjk, 20);
    Texture* first = label->getTexture();
    label->setString("100");
    EXPECT_EQ(label->getTexture(), first);
    EXPECT_EQ(first->revision(), 1u);
    label->setString("100000");
    EXPECT_NE(label->getTexture(), first);
    EXPECT_EQ(label->getString(), "100000");
    EXPECT_GT(label->getContentSize().width, first->getPixelsWide());
    // Labels with the same text and font share the rendering.
    RefPtr<Label> twin = Label::create("100000", kCjk, 20);
    EXPECT_EQ(twin->getTexture(), label->getTexture());
}

TEST_F(LabelTest, ChineseTextDrawsInTheNodeColour) {
    RefPtr<Label> label = Label::create("分数排行", kCjk, 24);
    ASSERT_TRUE(label);
    label->setPosition(400, 240);
    label->setColor({255, 0, 0});
    scene()->addChild(label);
    EXPECT_GT(label->getContentSize().width, 4 * 20);  // four wide glyphs, not boxes of nothing
    Color4B brightest;
    const int lit = litPixels(frame(), *label, &brightest);
    EXPECT_GT(lit, 100);
    EXPECT_GT(brightest.r, 200);
    EXPECT_EQ(brightest.g, 0);
    EXPECT_EQ(brightest.b, 0);
}

TEST_F(LabelTest, TextureRectShowsAWindowOntoTheText) {
    RefPtr<Label> label = Label::create("ABCDEFGHIJKLMNOP", kCjk, 20);
    const Size whole = label->getContentSize();
    label->setTextureRect({whole.width - 30, 0, 30, whole.height});
    label->setAnchorPoint({0, 0});
    label->setPosition(100, 100);
    scene()->addChild(label);
    EXPECT_EQ(label->getContentSize(), Size(30, whole.height));
    const Image image = frame();
    int lit = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inBox = x >= 100 && x < 130 && y >= kHeight - 100 - int(whole.height) && y < kHeight - 100;
            const bool on = pixelAt(image, x, y).r > 0;
            lit += on && inBox;
            outside += on && !inBox;
        }
    EXPECT_GT(lit, 20);
    EXPECT_EQ(outside, 0);
}

TEST(LabelBounds, LongTextsAreCutToWholeCharactersWithAnEllipsis) {
    const std::string e = "\u2026";
    const auto times = [](const std::string& piece, size_t n) {
        std::string text;
        for (size_t i = 0; i < n; ++i) text += piece;
        return text;
    };
    const size_t line = Label::kMaxLineCharacters;
    const struct { const char* what; std::string text; std::string shown; } cases[] = {
        {"a line at the limit", times("a", line), times("a", line)},
        {"a line past it", times("a", line + 1), times("a", line) + e},
        {"characters of three bytes", times("星", 100000), times("星", line) + e},
        {"only the long line is cut", "ab\n" + times("b", line + 5) + "\ncd", "ab\n" + times("b", line) + e + "\ncd"},
        {"too many lines", times("x\n", Label::kMaxLines + 3), times("x\n", Label::kMaxLines - 1) + "x" + e},
        {"too many characters", times(times("y", 100) + "\n", 25),
         times(times("y", 100) + "\n", 20) + e},
        {"an empty text", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Label::boundedText(c.text), c.shown) << c.what;
}

TEST_F(LabelTest, AHundredThousandCharacterTitleRendersABoundedPicture) {
    std::string title;
    for (int i = 0; i < 100000; ++i) title += "星";
    auto label = Label::create(title, kCjk, 24);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), title);
    const auto shorter = Label::create(Label::boundedText(title), kCjk, 24);
    ASSERT_NE(shorter, nullptr);
    EXPECT_EQ(label->getContentSize().width, shorter->getContentSize().width);
    EXPECT_LT(label->getContentSize().width, 24.f * (Label::kMaxLineCharacters + 2));
}

TEST_F(LabelTest, MissingFontsFallBackToTheDefaultWithALogLine) {
    Settings::instance().setFont("Broken", "/nonexistent/font.ttf");
    RefPtr<Label> unknown = Label::create("fallback", "No Such Font", 20);
    RefPtr<Label> broken = Label::create("fallback", "Broken", 20);
    RefPtr<Label> reference = Label::create("fallback", kCjk, 20);
    ASSERT_TRUE(unknown && broken && reference);
    EXPECT_EQ(unknown->getContentSize(), reference->getContentSize());
    EXPECT_EQ(broken->getContentSize(), reference->getContentSize());
    EXPECT_TRUE(logContains("font \"No Such Font\" is missing; using the default font"));
    EXPECT_TRUE(logContains("cannot open font file /nonexistent/font.ttf"));
    EXPECT_TRUE(logContains("font \"Broken\" is missing"));
}

TEST_F(LabelTest, FontMapSettingChoosesTheFile) {
    const std::string cjkFile = FontCache::instance().defaultFontPath();
    ASSERT_FALSE(cjkFile.empty()) << "fontconfig finds no CJK font";
    Settings::instance().setFont("Menu", cjkFile);
    RefPtr<Label> mapped = Label::create("菜单", "Menu", 20);
    RefPtr<Label> reference = Label::create("菜单", kCjk, 20);
    EXPECT_EQ(mapped->getContentSize(), reference->getContentSize());
    EXPECT_FALSE(logContains("is missing"));
}

}  // namespace
