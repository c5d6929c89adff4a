// The help tutorial: its layout, swiping (refused moves, flicks, 30 % drags), the previous and
// next buttons, the demo hand of each page with its timing, the stored "has_check_help" and
// the way back to the screen that opened it, all driven by touches and time.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/nodes/Sprite.h"
#include "engine/platform/UserDefault.h"
#include "ground/GameApp.h"
#include "ground/SceneId.h"
#include "screens/ChooseSongScene.h"
#include "screens/Help.h"
#include "screens/MainMenuScene.h"
#include "support/GameTestFixture.h"

using engine::Rect;
using engine::Sprite;
using engine::Vec2;

namespace {

constexpr float kPageStep = 640 * 0.7f;  // a scaled page's width
constexpr Vec2 kPreviousButton{210, 195};
constexpr Vec2 kNextButton{590, 195};
// A place on the pages away from the buttons.
constexpr float kTouchY = 300;

std::string pictureOf(const Sprite& sprite) {
    if (!sprite.getTexture()) return "(none)";
    const std::string& path = sprite.getTexture()->name();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

class HelpTest : public GameTestFixture {
protected:
    Help* openHelp(int opener = Help::kFromMainMenu) {
        Help::parent = opener;
        launchGame();
        GameApp::ChangeScene(SceneId::kHelp);
        frames(1);
        return dynamic_cast<Help*>(runningLayer());
    }
    void TearDown() override {
        Help::parent = Help::kFromMainMenu;
        GameTestFixture::TearDown();
    }

    // Steps frames until the demo hand shows (a demo started); false after two seconds.
    bool waitForDemo(Help& help) {
        for (int i = 0; i < 120; ++i) {
            if (help.getDemoHand()->isVisible()) return true;
            frames(1);
        }
        return help.getDemoHand()->isVisible();
    }
    // Taps the next button `count` times, letting each slide end.
    void goToPage(int count) {
        for (int i = 0; i < count; ++i) {
            tap(kNextButton);
            advance(0.4f);
        }
    }
    // A finger down at `startX`, moved through the offsets from there, lifted at the last one.
    void swipe(float startX, const std::vector<float>& offsets) {
        press({startX, kTouchY});
        for (float dx : offsets) move({startX + dx, kTouchY});
        release({startX + (offsets.empty() ? 0 : offsets.back()), kTouchY});
    }
    static void expectAligned(const Help& help, int page, const std::string& why) {
        const float first = 400 - static_cast<float>(page) * kPageStep;
        EXPECT_FLOAT_EQ(help.getFirstPageX(), first) << why;
        for (int i = 0; i < Help::kPageCount; ++i)
            EXPECT_NEAR(help.getPage(i)->getPositionX(), first + static_cast<float>(i) * kPageStep, 1e-3)
                << why << ": page " << i;
    }
    static bool showsLifted(const Help& help) {
        return help.getDemoHand()->isFrameDisplayed(help.getLiftedHand()->displayFrame().get());
    }
    static bool showsPressing(const Help& help) {
        return help.getDemoHand()->isFrameDisplayed(help.getPressingHand()->displayFrame().get());
    }
};

// Steps of `step` points from 0 up to `total` (its sign gives the direction).
std::vector<float> steps(float total, float step) {
    std::vector<float> out;
    const int count = static_cast<int>(std::lround(std::abs(total) / step));
    for (int i = 1; i <= count; ++i) out.push_back(std::copysign(step * static_cast<float>(i), total));
    return out;
}

std::vector<float> then(std::vector<float> offsets, float last) {
    offsets.push_back(last);
    return offsets;
}

TEST_F(HelpTest, BuildsTheWindowPagesFrameAndHandsInOrder) {
    Help* help = openHelp();
    ASSERT_NE(help, nullptr);
    struct Element {
        std::string picture;
        Rect rect;
        Vec2 position;
        float scale;
        bool visible;
    };
    const Rect page{0, 0, 640, 400};
    const Rect hand{0, 0, 120, 120};
    const std::vector<Element> expected = {
        {"bg_main.png", {170, 0, 470, 480}, {405, 240}, 1, true},
        {"mengban.png", {170, 0, 470, 480}, {405, 240}, 1, true},
        {"bg_help.png", {0, 0, 680, 440}, {400, 255}, 0.7f, true},
        {"help_1.png", page, {400, 255}, 0.7f, true},
        {"help_2.png", page, {400 + kPageStep, 255}, 0.7f, true},
        {"help_3.png", page, {400 + 2 * kPageStep, 255}, 0.7f, true},
        {"help_4.png", page, {400 + 3 * kPageStep, 255}, 0.7f, true},
        {"bg_main.png", {0, 0, 170, 480}, {85, 240}, 1, true},
        {"mengban.png", {0, 0, 170, 480}, {85, 240}, 1, true},
        {"bg_main.png", {640, 0, 160, 480}, {720, 240}, 1, true},
        {"mengban.png", {640, 0, 160, 480}, {720, 240}, 1, true},
        {"bg_help_up.png", {0, 0, 700, 520}, {400, 255}, 0.7f, true},
        {"help_hand_1.png", hand, {0, 0}, 1, false},
        {"help_hand_2.png", hand, {0, 0}, 1, false},
    };
    std::vector<const Sprite*> drawn;
    for (const auto& child : help->getChildren())
        if (child->getZOrder() == Help::kZ)
            if (auto* sprite = dynamic_cast<const Sprite*>(child.get())) drawn.push_back(sprite);
    ASSERT_EQ(drawn.size(), expected.size() + 1) << "the demo hand comes last";
    for (size_t i = 0; i < expected.size(); ++i) {
        const Element& e = expected[i];
        const Sprite& s = *drawn[i];
        EXPECT_EQ(pictureOf(s), e.picture) << "element " << i;
        EXPECT_EQ(s.getTextureRect(), e.rect) << "element " << i << " " << e.picture;
        EXPECT_EQ(s.getPosition(), e.position) << "element " << i << " " << e.picture;
        EXPECT_FLOAT_EQ(s.getScale(), e.scale) << "element " << i << " " << e.picture;
        EXPECT_EQ(s.isVisible(), e.visible) << "element " << i << " " << e.picture;
    }
    EXPECT_EQ(drawn.back(), help->getDemoHand());
    EXPECT_FALSE(help->getBackground()->isVisible());
    EXPECT_FALSE(help->getMaskSprite()->isVisible());
    EXPECT_FALSE(help->getBottomBackground()->isVisible());
    EXPECT_TRUE(help->getBackMenu()->isVisible()) << "the back button leaves the screen";
    ASSERT_NE(help->getPreviousButton(), nullptr);
    ASSERT_NE(help->getNextButton(), nullptr);
    EXPECT_EQ(help->getPreviousButton()->getPosition(), kPreviousButton);
    EXPECT_EQ(help->getNextButton()->getPosition(), kNextButton);
    EXPECT_FLOAT_EQ(help->getNextButton()->getScale(), 0.83f);
    // Both stand inside the frame's window (640 points wide at 0.7 around x 400: 176 to 624).
    EXPECT_GE(help->getPreviousButton()->boundingBox().getMinX(), 176.f);
    EXPECT_LE(help->getNextButton()->boundingBox().getMaxX(), 624.f);
}

TEST_F(HelpTest, SwipesFollowRefusedMovesFlicksAndThirtyPercentDrags) {
    struct Case {
        const char* name;
        int startPage;
        std::vector<float> offsets;
        int expectedPage;
    };
    // 30 % of a scaled page is 134.4 points; a last move of 10 points or more is a flick.
    const Case cases[] = {
        {"page 0, slow drag right past the first page's limit", 0, steps(200, 5), 0},
        {"page 0, flick right", 0, {4, 16}, 0},
        {"page 0, slow drag left past 30 %", 0, steps(-140, 5), 1},
        {"page 0, slow drag left short of 30 %", 0, steps(-130, 5), 0},
        {"page 1, slow drag right past 30 %", 1, steps(140, 5), 0},
        {"page 1, a left flick outweighs a longer drag right", 1, then(steps(150, 5), 140), 2},
        {"page 1, a last move of 9.9 is no flick: the drag right decides", 1, then(steps(150, 5), 140.1f), 0},
        {"page 1, a single move of 10 is a flick", 1, {10}, 0},
        {"page 1, a single move of 9 goes back", 1, {-9}, 1},
        {"last page, slow drag left past the last page's limit", 3, steps(-200, 5), 3},
        {"last page, flick left", 3, {-12}, 3},
    };
    for (const Case& c : cases) {
        Help* help = openHelp();
        ASSERT_NE(help, nullptr);
        goToPage(c.startPage);
        ASSERT_EQ(help->getCurrentPage(), c.startPage) << c.name;
        swipe(400, c.offsets);
        EXPECT_FALSE(help->getDemoHand()->isVisible()) << c.name << ": the touch stopped the demo";
        advance(0.35f);
        EXPECT_EQ(help->getCurrentPage(), c.expectedPage) << c.name;
        expectAligned(*help, c.expectedPage, c.name);
        EXPECT_TRUE(waitForDemo(*help)) << c.name << ": the demo restarts after the slide";
    }
}

TEST_F(HelpTest, ARefusedMoveKeepsTheLastAcceptedPoint) {
    Help* help = openHelp();
    ASSERT_NE(help, nullptr);
    press({300, kTouchY});
    move({400, kTouchY});  // page 0 to 500
    move({500, kTouchY});  // page 0 to 600: past 560 now
    EXPECT_FLOAT_EQ(help->getPage(0)->getPositionX(), 600);
    move({550, kTouchY});  // refused: page 0 is past 70 % of the width and the move goes right
    EXPECT_FLOAT_EQ(help->getPage(0)->getPositionX(), 600);
    move({480, kTouchY});  // 20 left of the last accepted point (500), not 70 left of 550
    EXPECT_FLOAT_EQ(help->getPage(0)->getPositionX(), 580);
    EXPECT_FLOAT_EQ(help->getPage(3)->getPositionX(), 580 + 3 * kPageStep) << "every page moves together";
    move({478, kTouchY});  // a slow last move: the drag right decides, and page 0 has no previous page
    release({478, kTouchY});
    advance(0.35f);
    expectAligned(*help, 0, "after the drag right");
}

TEST_F(HelpTest, PreviousAndNextButtonsHideAtTheEnds) {
    Help* help = openHelp();
    ASSERT_NE(help, nullptr);
    struct Visible {
        bool previous, next;
    };
    const Visible onPage[] = {{false, true}, {true, true}, {true, true}, {true, false}};
    auto expectButtons = [&](const std::string& why) {
        const Visible& v = onPage[help->getCurrentPage()];
        EXPECT_EQ(help->getPreviousButton()->isVisible(), v.previous) << why << ", page " << help->getCurrentPage();
        EXPECT_EQ(help->getNextButton()->isVisible(), v.next) << why << ", page " << help->getCurrentPage();
    };
    expectButtons("at the start");
    for (int page = 1; page < Help::kPageCount; ++page) {
        tap(kNextButton);
        advance(0.35f);
        EXPECT_EQ(help->getCurrentPage(), page);
        expectAligned(*help, page, "after next");
        expectButtons("after next");
    }
    help->slideNext();  // the hidden button's page change: nothing beyond the last page
    advance(0.35f);
    EXPECT_EQ(help->getCurrentPage(), Help::kPageCount - 1);
    for (int page = Help::kPageCount - 2; page >= 0; --page) {
        tap(kPreviousButton);
        advance(0.35f);
        EXPECT_EQ(help->getCurrentPage(), page);
        expectAligned(*help, page, "after previous");
        expectButtons("after previous");
    }
    tap(kPreviousButton);  // hidden on page 0: the touch reaches the pages and only re-aligns
    advance(0.35f);
    EXPECT_EQ(help->getCurrentPage(), 0);
}

TEST_F(HelpTest, EachPageActsOutItsGestureEveryDemoPeriod) {
    enum Picture { kLifted, kPressing };
    struct Check {
        float at;  // seconds after the demo started
        Vec2 position;
        Picture picture;
        float scale;
    };
    struct Case {
        int page;
        float period;
        std::vector<Check> checks;
    };
    const std::vector<Check> taps = {
        {0.15f, {400, 165}, kLifted, 1},   {0.45f, {400, 165}, kPressing, 1}, {0.75f, {400, 165}, kLifted, 1},
        {1.15f, {475, 150}, kLifted, 1},   {1.55f, {550, 135}, kLifted, 1},   {1.75f, {550, 135}, kPressing, 1},
        {2.55f, {432.5f, 135}, kLifted, 1}, {2.95f, {315, 135}, kLifted, 1},  {3.25f, {315, 135}, kPressing, 1},
        {3.9f, {315, 135}, kLifted, 0},
    };
    const Case cases[] = {
        {0, 4.5f, taps},
        {1, 4.5f, taps},
        {2, 2.3f,
         {{0.15f, {360, 175}, kLifted, 1}, {0.45f, {360, 175}, kPressing, 1}, {0.85f, {430, 165}, kPressing, 1},
          {1.25f, {500, 155}, kPressing, 1}, {1.55f, {500, 155}, kLifted, 1}, {1.9f, {500, 155}, kLifted, 0}}},
        {3, 3.8f,
         {{0.15f, {480, 175}, kLifted, 1}, {0.45f, {480, 175}, kPressing, 1}, {0.85f, {425, 120}, kPressing, 1},
          {1.1f, {370, 175}, kPressing, 1}, {1.6f, {480, 175}, kPressing, 1}, {2.75f, {480, 175}, kPressing, 1},
          {3.05f, {480, 175}, kLifted, 1}, {3.4f, {480, 175}, kLifted, 0}}},
    };
    for (const Case& c : cases) {
        Help* help = openHelp();
        ASSERT_NE(help, nullptr);
        goToPage(c.page);
        ASSERT_EQ(help->getCurrentPage(), c.page);
        help->stopAnimation();  // start the page's demo afresh, as the end of a slide does
        help->startAnimation();
        EXPECT_FALSE(help->getDemoHand()->isVisible());
        ASSERT_TRUE(waitForDemo(*help)) << "page " << c.page;
        EXPECT_FLOAT_EQ(help->getDemoPeriod(), c.period);
        float now = 0;
        for (const Check& check : c.checks) {
            advance(check.at - now);
            now = check.at;
            const Sprite& hand = *help->getDemoHand();
            const std::string where = "page " + std::to_string(c.page) + " at " + std::to_string(check.at) + " s";
            EXPECT_NEAR(hand.getPositionX(), check.position.x, 2.5) << where;
            EXPECT_NEAR(hand.getPositionY(), check.position.y, 2.5) << where;
            EXPECT_FLOAT_EQ(hand.getScale(), check.scale) << where;
            if (check.picture == kLifted) {
                EXPECT_TRUE(showsLifted(*help)) << where;
            }
            if (check.picture == kPressing) {
                EXPECT_TRUE(showsPressing(*help)) << where;
            }
        }
        advance(c.period - 0.2f - now);
        EXPECT_FLOAT_EQ(help->getDemoHand()->getScale(), 0) << "page " << c.page << ": gone until the period ends";
        advance(0.4f);
        EXPECT_FLOAT_EQ(help->getDemoHand()->getScale(), 1) << "page " << c.page << ": the demo starts again";
        EXPECT_NEAR(help->getDemoHand()->getPositionX(), c.checks.front().position.x, 1e-3);
    }
}

TEST_F(HelpTest, AButtonStopsTheDemoSoTheNewPageDemoStartsOnlyAfterTheSlide) {
    // Pressed at any moment of the period, also just before the next demo is due.
    for (float pressedAt = 3.9f; pressedAt < 4.75f; pressedAt += 0.1f) {
        Help* help = openHelp();
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(waitForDemo(*help));
        advance(pressedAt);
        tap(kNextButton);
        for (int frame = 0; frame < 18; ++frame) {  // the 0.3 s slide
            EXPECT_FALSE(help->getDemoHand()->isVisible()) << "pressed at " << pressedAt << " s, frame " << frame;
            frames(1);
        }
        EXPECT_TRUE(waitForDemo(*help)) << "pressed at " << pressedAt << " s";
        EXPECT_EQ(help->getCurrentPage(), 1);
        EXPECT_NEAR(help->getDemoHand()->getPositionX(), 400, 1e-3) << "the demo starts from its beginning";
    }
}

TEST_F(HelpTest, ATouchDuringTheSlideHoldsThePagesAndTheDemoUntilItLifts) {
    Help* help = openHelp();
    ASSERT_NE(help, nullptr);
    tap(kNextButton);
    advance(0.1f);  // a third of the slide
    const float held = help->getPage(0)->getPositionX();
    ASSERT_LT(held, 400);
    ASSERT_GT(held, 400 - kPageStep);
    press({400, kTouchY});
    move({396, kTouchY});
    move({392, kTouchY});
    for (int frame = 0; frame < 60; ++frame) {
        EXPECT_FLOAT_EQ(help->getPage(0)->getPositionX(), held - 8) << "frame " << frame << ": the finger holds the pages";
        EXPECT_FALSE(help->getDemoHand()->isVisible()) << "frame " << frame << ": no demo while the finger is down";
        frames(1);
    }
    release({392, kTouchY});
    advance(0.35f);
    EXPECT_EQ(help->getCurrentPage(), 1);
    expectAligned(*help, 1, "a short drag returns to the current page");
    EXPECT_TRUE(waitForDemo(*help));
}

TEST_F(HelpTest, EveryOpeningStoresThatTheHelpWasSeen) {
    engine::UserDefault& defaults = engine::UserDefault::instance();
    for (int opening = 0; opening < 2; ++opening) {
        defaults.setStringForKey(Help::kCheckedKey, "no");
        ASSERT_NE(openHelp(), nullptr);
        EXPECT_EQ(defaults.getStringForKey(Help::kCheckedKey, "no"), "yes") << "opening " << opening;
        std::ifstream file(defaults.filePath());
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        EXPECT_NE(text.find("has_check_help\tyes\n"), std::string::npos) << "written to the file: " << text;
        GameApp::ChangeScene(SceneId::kMainMenu);  // leave at once
        frames(1);
    }
}

TEST_F(HelpTest, TheBackButtonReturnsToTheScreenThatOpenedIt) {
    struct Case {
        int opener;
        const char* expected;
    };
    const Case cases[] = {{Help::kFromMainMenu, "main menu"}, {Help::kFromChooser, "song chooser"}, {7, "help"}};
    for (const Case& c : cases) {
        Help* help = openHelp(c.opener);
        ASSERT_NE(help, nullptr);
        tap(help->getBackButtonPosition());
        frames(1);
        engine::Node* now = runningLayer();
        const std::string shown = dynamic_cast<MainMenuScene*>(now)     ? "main menu"
                                  : dynamic_cast<ChooseSongScene*>(now) ? "song chooser"
                                  : dynamic_cast<Help*>(now)            ? "help"
                                                                        : "other";
        EXPECT_EQ(shown, c.expected) << "opened by " << c.opener;
    }
}
