// The dialog: its layout, its message lines, its buttons' first-press-only answer, and bad
// input (short texts, missing pictures).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/nodes/Label.h"
#include "support/GameTestFixture.h"
#include "tests/game/RecordingLayer.h"
#include "ui/DropSprite.h"
#include "ui/MyDialog.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

// `count` copies of a three-byte character.
std::string chinese(int count) {
    // Three bytes are appended per character, so byte offsets in the expected lines run in threes:
    // chinese(30) is 90 bytes, and a line of 12 characters is 36 bytes long.
    std::string text;
    for (int i = 0; i < count; ++i) text += "\xe4\xb8\xad";  // 中
    return text;
}

// Walks the text one character at a time, taking the length from the lead byte and then checking
// the bytes that follow. A line cut inside a character fails either at its end, where bytes are
// missing, or at the start of the next line, which opens with a continuation byte. Empty text
// passes.
bool isWholeUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The thresholds are tested from high to low because a four-byte lead also satisfies the
        // lower ones. 0xE4, the lead of 中, gives 3; a continuation byte (0x80 to 0xBF) gives 0 and
        // is refused as a start.
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        // The bounds check has to come before the loop below, which reads up to length - 1 bytes
        // past i.
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

}  // namespace

// Gives the dialog tests a running RecordingLayer as the screen. Dialogs are added to it as
// children, and the answers are read back from its dialogAnswers.
class DialogTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        screen = RecordingLayer::create();
        // A fatal failure in SetUp also keeps the test body from running, so the tests use screen
        // without checking it again.
        ASSERT_TRUE(screen);
        runLayer(screen);
    }
    // May return null, in which case nothing is added to the screen, so callers assert on the
    // result first. The returned handle keeps the dialog readable after it has left its parent.
    RefPtr<MyDialog> show(const std::string& text, int kind) {
        RefPtr<MyDialog> dialog = MyDialog::create("bg_dialog.png", "btn_ok.png", "btn_cancle.png", text, kind);
        if (dialog) screen->addChild(dialog, 600);
        return dialog;
    }
    RefPtr<RecordingLayer> screen;
};

TEST_F(DialogTest, MessageLayoutCountsCharactersPerLineFromTheMeasuredText) {
    // The height and the label's line height stay fixed across the cases. Wrapped lines stand
    // labelHeight apart with the second at H / 2 + 50; text short of a full line goes to H / 2 +
    // 60 instead.
    constexpr float H = 480, labelHeight = 26;
    using Line = MyDialog::Line;
    // The begin and length of an expected line are in bytes, while the fit is counted in
    // characters. The character widths quoted in the cases are nine tenths of labelWidth over the
    // character count, rounded down: 700 * 0.9 / 30 = 21, and 100 * 0.9 / 4 = 22.5 gives 22.
    struct Case {
        const char* name;
        std::string text;
        float labelWidth, backgroundWidth;
        std::vector<Line> expected;
    };
    // A label 700 wide over 30 characters makes them 21 wide; a 640-wide background holds
    // 640 * 0.405 / 21 = 12 of them per line.
    const Case cases[] = {
        {"30 characters, 12 per line", chinese(30), 700, 640,
         {{0, 36, H / 2 + 50 + labelHeight}, {36, 36, H / 2 + 50}, {72, 18, H / 2 + 50 - labelHeight}}},
        {"24 characters, 12 per line", chinese(24), 560, 640,
         {{0, 36, H / 2 + 50 + labelHeight}, {36, 36, H / 2 + 50}}},
        {"exactly one line's worth", chinese(12), 280, 640, {{0, 36, H / 2 + 50}}},
        {"fewer than a line", chinese(5), 117, 640, {{0, 15, H / 2 + 60}}},
        {"shorter than three bytes", "ab", 20, 640, {{0, 2, H / 2 + 60}}},
        {"empty", "", 0, 640, {{0, 0, H / 2 + 60}}},
        {"unmeasurable label", chinese(30), 0, 640, {{0, 90, H / 2 + 60}}},
        {"missing background", chinese(30), 700, 0, {{0, 90, H / 2 + 60}}},
        // 4 characters, 22 wide; 150 * 0.405 / 22 = 2 per line: the single-byte "a" counts
        // as one character like the Chinese ones, and no cut splits one.
        {"single-byte and Chinese characters", "a" + chinese(3), 100, 150,
         {{0, 4, H / 2 + 50 + labelHeight}, {4, 6, H / 2 + 50}}},
        // 54 characters, 8 wide; 640 * 0.405 / 8 = 32 per line: each line ends at the space
        // before the word that would not fit, and the space goes.
        {"English at its spaces", "Not connected to the platform. Please try again later.", 480, 640,
         {{0, 30, H / 2 + 50 + labelHeight}, {31, 23, H / 2 + 50}}},
        // A word longer than a line is cut where the line is full.
        {"a word longer than a line", "Unreachable-server-address-given-here", 330, 640,
         {{0, 32, H / 2 + 50 + labelHeight}, {32, 5, H / 2 + 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Line> lines =
            MyDialog::layoutMessage(c.text, {c.labelWidth, labelHeight}, c.backgroundWidth, H);
        // A fatal check, since the loop below indexes both lists by the same i.
        ASSERT_EQ(lines.size(), c.expected.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].begin, c.expected[i].begin) << "line " << i;
            EXPECT_EQ(lines[i].length, c.expected[i].length) << "line " << i;
            EXPECT_FLOAT_EQ(lines[i].y, c.expected[i].y) << "line " << i;
        }
    }
}

TEST_F(DialogTest, BuildsItsPartsAndHidesTheBaseFurniture) {
    RefPtr<MyDialog> dialog = show(chinese(4), 13);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->getBackMenu()->isVisible());
    EXPECT_FALSE(dialog->getMaskSprite()->isVisible());
    EXPECT_FALSE(dialog->getBackground()->isVisible());
    EXPECT_FALSE(dialog->getBottomBackground()->isVisible());
    EXPECT_TRUE(dialog->isActive());
    EXPECT_EQ(dialog->getKind(), 13);

    // Both pointers are dereferenced below, and a dialog can lack its buttons when their pictures
    // are missing, so these checks must be fatal.
    ASSERT_NE(dialog->getFirstButton(), nullptr);
    ASSERT_NE(dialog->getSecondButton(), nullptr);
    EXPECT_EQ(dialog->getShade()->getPosition(), Vec2(400, 290));
    // The buttons stand 100 to either side of the dialog's centre line at x = 400, and 90 below
    // the centre of the card at y = 290.
    EXPECT_EQ(dialog->getFirstButton()->getPosition(), Vec2(300, 200));
    EXPECT_EQ(dialog->getSecondButton()->getPosition(), Vec2(500, 200));
    EXPECT_EQ(dialog->getFirstButton()->getTag(), 1);
    EXPECT_EQ(dialog->getSecondButton()->getTag(), 2);
    EXPECT_FLOAT_EQ(dialog->getFirstButton()->getScale(), 0.8f);
    EXPECT_EQ(dialog->getDialogBackground()->getPosition(), Vec2(400, 290));
    EXPECT_FLOAT_EQ(dialog->getDialogBackground()->getScale(), 0.9f);

    // The buttons stand on the card: drawn over it, and inside its picture with a margin.
    EXPECT_GT(dialog->getFirstButton()->getZOrder(), dialog->getDialogBackground()->getZOrder());
    EXPECT_GT(dialog->getSecondButton()->getZOrder(), dialog->getDialogBackground()->getZOrder());
    // Comparing the two boxes means something only while the card and the buttons are measured in
    // the same coordinate space.
    const engine::Rect card = dialog->getDialogBackground()->boundingBox();
    for (DropSprite* button : {dialog->getFirstButton(), dialog->getSecondButton()}) {
        const engine::Rect box = button->boundingBox();
        EXPECT_GE(box.getMinY() - card.getMinY(), 10.f) << "the card reaches below the button";
        EXPECT_GE(box.getMinX(), card.getMinX());
        EXPECT_LE(box.getMaxX(), card.getMaxX());
    }
}

TEST_F(DialogTest, ALongMessageIsCutIntoWholeCharacterLinesFirstLineHighest) {
    const std::string text = chinese(30);
    RefPtr<MyDialog> dialog = show(text, 0);
    ASSERT_TRUE(dialog);
    const auto& lines = dialog->getLines();
    // Must be fatal: lines[1] is read after the loop.
    ASSERT_EQ(lines.size(), 3u) << "30 characters of size 20 on bg_dialog.png";
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(isWholeUtf8(lines[i]->getString()));
        EXPECT_EQ(lines[i]->getColor(), (engine::Color3B{0, 0, 0}));
        EXPECT_FLOAT_EQ(lines[i]->getPositionX(), 400);
        if (i > 0) {
            EXPECT_LT(lines[i]->getPositionY(), lines[i - 1]->getPositionY());
        }
        joined += lines[i]->getString();
    }
    // Joining gives back the full text only because it has no spaces. A cut at a space drops that
    // space, as the English layout case shows.
    EXPECT_EQ(joined, text);
    EXPECT_FLOAT_EQ(lines[1]->getPositionY(), 240 + 50);
}

TEST_F(DialogTest, ShortTextsShowAsOneLabelAboveTheCentre) {
    // The last text is the first two bytes of 中, an incomplete character. It has to come through
    // byte for byte, without being dropped or repaired.
    for (const std::string text : {"", "a", "ab", "\xe4\xb8"}) {
        SCOPED_TRACE("text of " + std::to_string(text.size()) + " bytes");
        RefPtr<MyDialog> dialog = show(text, 0);
        ASSERT_TRUE(dialog);
        ASSERT_EQ(dialog->getLines().size(), 1u);
        EXPECT_EQ(dialog->getLines()[0]->getPosition(), Vec2(400, 300));
        EXPECT_EQ(dialog->getLines()[0]->getString(), text);
        // Takes this round's dialog off the shared screen, so the next one is not shown on top of
        // it.
        dialog->removeFromParent();
    }
}

TEST_F(DialogTest, OnlyTheFirstOfTwoQuickPressesIsReportedWithTheKind) {
    struct Case {
        bool firstButtonFirst;
        int expectedTag;
    };
    for (const Case c : {Case{true, 1}, Case{false, 2}}) {
        SCOPED_TRACE(c.firstButtonFirst ? "button 1 first" : "button 2 first");
        // Both rounds use the same screen, so the first round's answer would otherwise be counted
        // in the second.
        screen->dialogAnswers.clear();
        RefPtr<MyDialog> dialog = show(chinese(6), 12);
        ASSERT_TRUE(dialog);
        DropSprite* first = c.firstButtonFirst ? dialog->getFirstButton() : dialog->getSecondButton();
        DropSprite* second = c.firstButtonFirst ? dialog->getSecondButton() : dialog->getFirstButton();
        // The positions are taken while the dialog is still on the screen, because answering
        // removes it from its parent.
        const Vec2 a = first->convertToWorldSpaceAR({0, 0});
        const Vec2 b = second->convertToWorldSpaceAR({0, 0});
        // Two fingers down, then both up in one event.
        press(a, 1);
        press(b, 2);
        // The touch ids match those of the presses above, and the entry for the first button comes
        // first. Its tag is therefore the expected one, and the second release arrives in the same
        // event with no frame in between.
        engine::Director::getInstance()->getTouchDispatcher()->handleTouchesInDesign(
            engine::TouchPhase::Ended, {{1, a}, {2, b}});
        // A press that still reaches the answered dialog (the screen kept a handle on it).
        dialog->tabCallback(second);
        frames(1);
        // Comparing the whole list checks the count as well as the content: one pair of tag and
        // kind, such as {1, 12}, and nothing from the second release or the direct call.
        EXPECT_EQ(screen->dialogAnswers, (std::vector<std::pair<int, int>>{{c.expectedTag, 12}}));
        EXPECT_FALSE(dialog->isActive());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->getParent(), nullptr) << "the answered dialog stays on screen";
    }
}

TEST_F(DialogTest, MissingPicturesLeaveADialogWithoutThemThatStillShowsItsText) {
    RefPtr<MyDialog> dialog = MyDialog::create("no_bg.png", "no_ok.png", "no_cancel.png", chinese(30), 13);
    ASSERT_TRUE(dialog);
    screen->addChild(dialog, 600);
    EXPECT_EQ(dialog->getFirstButton(), nullptr);
    EXPECT_EQ(dialog->getSecondButton(), nullptr);
    // With no background there is no width to wrap to, so the 30 characters that make three lines
    // on bg_dialog.png stay in one label at 240 + 60.
    ASSERT_EQ(dialog->getLines().size(), 1u);
    EXPECT_EQ(dialog->getLines()[0]->getPosition(), Vec2(400, 300));
    // These are the points where the buttons stand when their pictures load; here a tap on either
    // must produce no answer.
    tap({300, 200});
    tap({500, 200});
    advance(0.2f);
    EXPECT_TRUE(screen->dialogAnswers.empty());
    EXPECT_TRUE(logContains("no_ok.png"));
}
