// The standard button, the drop button, touchable sprites and the scrolling label.

#include <gtest/gtest.h>

#include <vector>

#include "engine/director/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/MenuItem.h"
#include "support/GameTestFixture.h"
#include "ui/DropSprite.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/MyPMDLabel.h"

using engine::Rect;
using engine::RefPtr;
using engine::Vec2;

namespace {

// The centre of `node`'s content in its parent's space.
Vec2 centreInParent(const engine::Node& node) {
    const Rect box = node.boundingBox();
    return {box.getMidX(), box.getMidY()};
}

// The centre of the content picture of `image`, in the space of `image`'s parent.
Vec2 contentCentre(const engine::Node& image) {
    const engine::Node& content = *image.getChildren().front();
    const Rect box = content.boundingBox();
    return image.nodeToParentTransform().apply({box.getMidX(), box.getMidY()});
}

}  // namespace

class WidgetsTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        screen = engine::Layer::create();
        runLayer(screen);
    }
    RefPtr<DropSprite> addButton(Vec2 at, int* clicks) {
        RefPtr<DropSprite> button = DropSprite::create("btn_ok.png", [clicks](engine::Ref*) { ++*clicks; });
        if (!button) return nullptr;
        button->setPosition(at);
        screen->addChild(button);
        return button;
    }
    RefPtr<engine::Layer> screen;
};

// --- standard button ------------------------------------------------------------------

TEST_F(WidgetsTest, StandardButtonPressedImageIsCentredOnTheNormalOne) {
    RefPtr<engine::MenuItemSprite> item = MyMenuItemSprite::create("back.png", 0.83f, [](engine::Ref*) {});
    ASSERT_TRUE(item);
    EXPECT_FLOAT_EQ(item->getScale(), 0.83f);
    engine::Node* normal = item->getNormalImage();
    engine::Node* pressed = item->getSelectedImage();
    EXPECT_FLOAT_EQ(pressed->getScale(), 1.2f);
    EXPECT_EQ(item->getContentSize(), normal->getContentSize());
    const Vec2 a = centreInParent(*normal), b = centreInParent(*pressed);
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(pressed->boundingBox().size.width, normal->boundingBox().size.width * 1.2f, 1e-3f);
}

TEST_F(WidgetsTest, ButtonWithContentKeepsItCentredLessTheOffsetInBothStates) {
    for (float offset : {0.f, 12.f}) {
        SCOPED_TRACE(offset);
        RefPtr<engine::MenuItemSprite> item =
            MyMenuItemSprite::create("btn_bg.png", "btn_ok.png", 1.f, [](engine::Ref*) {}, offset);
        ASSERT_TRUE(item);
        engine::Node* normal = item->getNormalImage();
        engine::Node* pressed = item->getSelectedImage();
        ASSERT_EQ(normal->getChildrenCount(), 1u);
        ASSERT_EQ(pressed->getChildrenCount(), 1u);
        const engine::Size size = normal->getContentSize();
        const Vec2 expected{size.width / 2 - offset, size.height / 2};
        EXPECT_EQ(normal->getChildren().front()->getPosition(), expected);
        EXPECT_EQ(pressed->getChildren().front()->getPosition(), expected);
        if (offset == 0.f) {
            const Vec2 a = contentCentre(*normal), b = contentCentre(*pressed);
            EXPECT_NEAR(a.x, b.x, 1e-3f);
            EXPECT_NEAR(a.y, b.y, 1e-3f);
        }
    }
}

TEST_F(WidgetsTest, StandardButtonOfAMissingPictureIsNull) {
    EXPECT_FALSE(MyMenuItemSprite::create("missing.png", 0.83f, [](engine::Ref*) {}));
    EXPECT_FALSE(MyMenuItemSprite::create("missing.png", "btn_ok.png", 1.f, [](engine::Ref*) {}, 0));
    RefPtr<engine::MenuItemSprite> plain =
        MyMenuItemSprite::create("btn_bg.png", "missing.png", 1.f, [](engine::Ref*) {}, 0);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getNormalImage()->getChildrenCount(), 0u);
}

// --- drop button ------------------------------------------------------------------------

TEST_F(WidgetsTest, DropButtonSinksWhilePressedAndCallsOnlyWhenReleasedOnIt) {
    int clicks = 0;
    RefPtr<DropSprite> button = addButton({400, 240}, &clicks);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->rect(), Rect(-75, -30, 150, 60));

    press({400, 240});
    advance(0.2f);
    EXPECT_FLOAT_EQ(button->getPositionY(), 225.f);
    move({700, 400});  // moves are ignored
    EXPECT_FLOAT_EQ(button->getPositionY(), 225.f);
    release({400, 250});
    EXPECT_EQ(clicks, 1);
    advance(0.1f);
    EXPECT_FLOAT_EQ(button->getPositionY(), 240.f);

    press({460, 260});
    advance(0.2f);
    release({600, 400});
    advance(0.1f);
    EXPECT_EQ(clicks, 1) << "a release off the picture called the target";
    EXPECT_FLOAT_EQ(button->getPositionY(), 240.f);

    press({480, 240});  // off the picture: not claimed, no sink
    advance(0.2f);
    release({480, 240});
    EXPECT_FLOAT_EQ(button->getPositionY(), 240.f);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetsTest, PressWhileStillRisingStartsFromTheRecordedRestHeight) {
    int clicks = 0;
    RefPtr<DropSprite> button = addButton({400, 240}, &clicks);
    ASSERT_TRUE(button);
    press({400, 240});
    advance(0.2f);
    release({400, 240});
    frames(1);
    const float rising = button->getPositionY();
    ASSERT_GT(rising, 225.f);
    ASSERT_LT(rising, 240.f);

    press({400, 232});
    EXPECT_FLOAT_EQ(button->getPositionY(), 240.f) << "the press started from the rising height";
    advance(0.2f);
    EXPECT_FLOAT_EQ(button->getPositionY(), 225.f);
    release({400, 232});
    advance(0.1f);
    EXPECT_FLOAT_EQ(button->getPositionY(), 240.f);

    // Moved by its owner later, it still returns to the height recorded at its first press.
    button->setPosition(400, 300);
    press({400, 300});
    EXPECT_FLOAT_EQ(button->getPositionY(), 240.f);
    EXPECT_FLOAT_EQ(button->getRestY(), 240.f);
}

TEST_F(WidgetsTest, HiddenDropButtonTakesNoTouches) {
    int clicks = 0;
    RefPtr<DropSprite> button = addButton({400, 240}, &clicks);
    ASSERT_TRUE(button);
    screen->setVisible(false);
    tap({400, 240});
    advance(0.2f);
    EXPECT_EQ(clicks, 0);
    EXPECT_FLOAT_EQ(button->getPositionY(), 240.f);
}

TEST_F(WidgetsTest, TouchableSpritesRegisterWhileOnScreenAndTheLastRegisteredIsAskedFirst) {
    int lowerClicks = 0, upperClicks = 0;
    RefPtr<DropSprite> lower = addButton({400, 240}, &lowerClicks);
    RefPtr<DropSprite> upper = addButton({420, 240}, &upperClicks);
    ASSERT_TRUE(lower && upper);
    engine::TouchDispatcher* dispatcher = engine::Director::getInstance()->getTouchDispatcher();
    EXPECT_TRUE(dispatcher->hasDelegate(lower.get()));

    tap({410, 240});
    EXPECT_EQ(upperClicks, 1);
    EXPECT_EQ(lowerClicks, 0) << "the swallowed touch reached the earlier button";

    upper->removeFromParent();
    frames(1);
    EXPECT_FALSE(dispatcher->hasDelegate(upper.get()));
    tap({410, 240});
    EXPECT_EQ(lowerClicks, 1);
}

TEST_F(WidgetsTest, DropButtonOfAMissingPictureIsNull) {
    EXPECT_FALSE(DropSprite::create("missing.png", [](engine::Ref*) {}));
    EXPECT_TRUE(logContains("missing.png"));
}

// --- scrolling label --------------------------------------------------------------------

TEST_F(WidgetsTest, OverflowingLabelFollowsTheSlideAndPauseTimeline) {
    RefPtr<MyPMDLabel> probe = MyPMDLabel::create("Vonaro: a label that scrolls", "黑体", 20, 0);
    ASSERT_TRUE(probe);
    const engine::Size text = probe->getContentSize();
    RefPtr<MyPMDLabel> label = MyPMDLabel::create("Vonaro: a label that scrolls", "黑体", 20, text.width - 40);
    screen->addChild(label);
    label->mySetPosition({400, 240});
    EXPECT_EQ(label->getPosition(), Vec2(400, 240));
    EXPECT_FLOAT_EQ(label->getTextureRect().origin.x, 20.f) << "the window starts at the middle";
    EXPECT_FLOAT_EQ(label->getTextureRect().size.width, text.width - 40);
    EXPECT_FLOAT_EQ(label->getTextureRect().size.height, text.height);

    struct Sample {
        float time;
        float windowX;
    };
    // Slide to the start (1 s), pause (2 s), to the end (2 s), pause, back, pause, repeat.
    const Sample timeline[] = {{0.5f, 10}, {1.2f, 0},  {2.9f, 0},   {4.f, 20},   {5.2f, 40},
                               {6.9f, 40}, {8.f, 20},  {9.2f, 0},   {10.9f, 0},  {12.f, 20},
                               {13.2f, 40}};
    float now = 0;
    for (const Sample& s : timeline) {
        advance(s.time - now);
        now = s.time;
        EXPECT_NEAR(label->getTextureRect().origin.x, s.windowX, 0.7f) << "at " << s.time << " s";
    }

    label->mySetPosition({300, 200});
    EXPECT_FLOAT_EQ(label->getTextureRect().origin.x, 20.f) << "a new placement restarts from the middle";
    advance(0.5f);
    EXPECT_NEAR(label->getTextureRect().origin.x, 10.f, 0.7f);
}

TEST_F(WidgetsTest, LabelThatFitsIsShownWholeAndNeverMoves) {
    RefPtr<MyPMDLabel> label = MyPMDLabel::create("short", "黑体", 20, 500);
    ASSERT_TRUE(label);
    screen->addChild(label);
    const engine::Size text = label->getContentSize();
    label->mySetPosition({400, 240});
    advance(5.f);
    EXPECT_EQ(label->getTextureRect(), Rect(0, 0, text.width, text.height));
    EXPECT_FALSE(label->isScheduled(&MyPMDLabel::autoMove));
}
