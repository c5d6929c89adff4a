// The base layer's furniture, its back button, the three background clippings and the toast.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/graphics/TextureCache.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/Settings.h"
#include "support/GameTestFixture.h"
#include "tests/game/RecordingLayer.h"
#include "ui/BaseLayer.h"
#include "ui/DropSprite.h"
#include "ui/Loading.h"
#include "ui/MyDialog.h"

using engine::Rect;
using engine::RefPtr;
using engine::Sprite;
using engine::Vec2;

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// One band as the clipping leaves it on the layer.
struct Band {
    std::string picture;
    Rect rect;
    Vec2 centre;
    int z;
    bool operator==(const Band& o) const {
        return picture == o.picture && rect == o.rect && centre == o.centre && z == o.z;
    }
};

std::ostream& operator<<(std::ostream& out, const Band& b) {
    return out << b.picture << " (" << b.rect.origin.x << ", " << b.rect.origin.y << ", " << b.rect.size.width
               << ", " << b.rect.size.height << ") at (" << b.centre.x << ", " << b.centre.y << ") z " << b.z;
}

// Every sprite of the layer at z-order 400 or above drawn from one of the band pictures.
std::vector<Band> bandsOf(const BaseLayer& layer) {
    static const char* const pictures[] = {"bg_main.png", "bg_main_1.png", "bg_main_3.png", "mengban.png"};
    std::vector<Band> bands;
    for (const auto& child : layer.getChildren()) {
        auto* sprite = dynamic_cast<Sprite*>(child.get());
        if (!sprite || !sprite->getTexture() || sprite->getZOrder() < 400 || sprite == layer.getMaskSprite()) continue;
        for (const char* picture : pictures)
            if (endsWith(sprite->getTexture()->name(), std::string("/") + picture))
                bands.push_back({picture, sprite->getTextureRect(), sprite->getPosition(), sprite->getZOrder()});
    }
    return bands;
}

}  // namespace

class BaseLayerTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        layer = RecordingLayer::create();
        ASSERT_TRUE(layer);
        runLayer(layer);
    }
    RefPtr<RecordingLayer> layer;
};

TEST_F(BaseLayerTest, FurnitureStandsWhereTheScreensExpectIt) {
    ASSERT_TRUE(layer->getBackground()->getTexture());
    EXPECT_EQ(layer->getBackground()->getPosition(), Vec2(400, 240));
    EXPECT_EQ(layer->getBackground()->getZOrder(), 1);
    EXPECT_EQ(layer->getMaskSprite()->getPosition(), Vec2(400, 240));
    EXPECT_EQ(layer->getMaskSprite()->getZOrder(), 400);
    EXPECT_EQ(layer->getBottomBackground()->getPosition(), Vec2(400, 170));
    EXPECT_EQ(layer->getBottomBackground()->getZOrder(), 3);

    const engine::Size back = layer->getBackButtonSize();
    ASSERT_GT(back.width, 0);
    EXPECT_EQ(layer->getBackButtonPosition(), Vec2(800 - back.width / 2, 480 - back.height / 2));
    EXPECT_EQ(layer->getBackMenu()->getZOrder(), 600);
    EXPECT_EQ(layer->getBackMenu()->getPosition(), Vec2(0, 0));
    engine::Node* item = layer->getBackMenu()->getChildByTag(BaseLayer::kBackButtonTag);
    ASSERT_NE(item, nullptr);
    EXPECT_FLOAT_EQ(item->getScale(), 0.83f);

    Loading* loading = layer->getLoading();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getZOrder(), 700);
    EXPECT_EQ(loading->getPosition(), Vec2(400, 240));
    EXPECT_FALSE(loading->isVisible());
    EXPECT_FALSE(loading->isPercentMode());
    EXPECT_EQ(layer->getToast(), nullptr);
}

TEST_F(BaseLayerTest, BackButtonReportsTag1006ToTheScreen) {
    tap(layer->getBackButtonPosition());
    EXPECT_EQ(layer->buttonTags, std::vector<int>{BaseLayer::kBackButtonTag});
}

TEST_F(BaseLayerTest, EachClippingCutsItsBandsWithMaskPieces) {
    struct Case {
        const char* name;
        void (*clip)(BaseLayer&);
        float top;
        std::vector<Band> expected;
        bool backgroundShown;
    };
    const Case cases[] = {
        {"two bands", [](BaseLayer& l) { l.clipBackground(60); }, 60,
         {{"bg_main.png", {0, 0, 800, 60}, {400, 450}, 401},
          {"mengban.png", {0, 0, 800, 60}, {400, 450}, 401},
          {"bg_main.png", {0, 60, 800, 420}, {400, 210}, 400},
          {"mengban.png", {0, 60, 800, 420}, {400, 210}, 400}},
         true},
        {"header and footer", [](BaseLayer& l) { l.clipBackground(60, 30); }, 60,
         {{"bg_main.png", {0, 0, 800, 60}, {400, 450}, 401},
          {"mengban.png", {0, 0, 800, 60}, {400, 450}, 401},
          {"bg_main.png", {0, 60, 800, 390}, {400, 225}, 400},
          {"mengban.png", {0, 60, 800, 390}, {400, 225}, 400},
          {"bg_main.png", {0, 450, 800, 30}, {400, 15}, 401},
          {"mengban.png", {0, 450, 800, 30}, {400, 15}, 401}},
         true},
        {"header only", [](BaseLayer& l) { l.clipBackground(80, 0); }, 80,
         {{"bg_main.png", {0, 0, 800, 80}, {400, 440}, 401},
          {"mengban.png", {0, 0, 800, 80}, {400, 440}, 401},
          {"bg_main.png", {0, 80, 800, 400}, {400, 200}, 400},
          {"mengban.png", {0, 80, 800, 400}, {400, 200}, 400}},
         true},
        // bg_main_1.png is 800 x 480, bg_main_3.png 800 x 340.
        {"menu backgrounds", [](BaseLayer& l) { l.clipBackground2(60, 30); }, 60,
         {{"bg_main_1.png", {0, 0, 800, 60}, {400, 450}, 401},
          {"bg_main_1.png", {0, 60, 800, 420}, {400, 210}, 400},
          {"bg_main_3.png", {0, 310, 800, 30}, {400, 15}, 401},
          {"bg_main_3.png", {0, 0, 800, 310}, {400, 185}, 400}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<RecordingLayer> screen = RecordingLayer::create();
        c.clip(*screen);
        EXPECT_FALSE(screen->getMaskSprite()->isVisible());
        EXPECT_EQ(screen->getBackground()->isVisible(), c.backgroundShown);
        EXPECT_FLOAT_EQ(screen->getClipHeight(), c.top);
        EXPECT_THAT(bandsOf(*screen), ::testing::UnorderedElementsAreArray(c.expected));
    }
}

TEST_F(BaseLayerTest, AListAddedAfterTheClippingPassesOverTheLowerBandsAndUnderTheUpper) {
    layer->clipBackground(60, 30);
    RefPtr<engine::Node> list = engine::Node::create();
    layer->addChild(list, BaseLayer::kListZ);
    const auto& children = layer->getChildren();
    const auto listAt = std::find(children.begin(), children.end(), list) - children.begin();
    for (long i = 0; i < static_cast<long>(children.size()); ++i) {
        const int z = children[static_cast<size_t>(i)]->getZOrder();
        if (z == BaseLayer::kUpperBandZ) {
            EXPECT_GT(i, listAt) << "an upper band is drawn under the list";
        }
        if (z == BaseLayer::kLowerBandZ && children[static_cast<size_t>(i)] != list) {
            EXPECT_LT(i, listAt) << "a lower band is drawn over the list";
        }
    }
}

TEST_F(BaseLayerTest, ToastSlidesInHoldsAndLeavesAfterTwoSecondsDroppingASecondText) {
    const float h = 80;  // bg_toast.png
    const Vec2 hidden{0, 240 + h / 2 * 0.9f};
    const Vec2 shown{0, 240 - h * 0.9f - 15};

    layer->showToast("first", 2);
    MyDialog* toast = layer->getToast();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->getParent(), layer.get());
    EXPECT_EQ(toast->getZOrder(), 600);
    EXPECT_EQ(toast->getKind(), 14);
    EXPECT_EQ(toast->getPosition(), hidden);
    EXPECT_FALSE(toast->isActive());
    EXPECT_FALSE(toast->getShade()->isVisible());
    ASSERT_NE(toast->getFirstButton(), nullptr);
    EXPECT_FALSE(toast->getFirstButton()->isVisible());
    EXPECT_FALSE(toast->getSecondButton()->isVisible());
    ASSERT_EQ(toast->getLines().size(), 1u);
    EXPECT_EQ(toast->getLines()[0]->getString(), "first");

    advance(0.55f);
    EXPECT_NEAR(toast->getPositionY(), shown.y, 0.01f);
    layer->showToast("second", 2);
    EXPECT_EQ(layer->getToast(), toast) << "a second toast replaced the first";
    advance(0.9f);
    EXPECT_NEAR(toast->getPositionY(), shown.y, 0.01f) << "the toast holds for 1 s";
    EXPECT_EQ(logCount("removeToast"), 0);

    advance(0.5f);  // 1.95 s: sliding out
    EXPECT_GT(toast->getPositionY(), shown.y);
    EXPECT_EQ(layer->getToast(), toast);
    advance(0.07f);
    EXPECT_EQ(layer->getToast(), nullptr);
    EXPECT_EQ(logCount("removeToast"), 1);
    for (const auto& child : layer->getChildren()) EXPECT_EQ(dynamic_cast<MyDialog*>(child.get()), nullptr);

    layer->showToast("third", 2);
    ASSERT_NE(layer->getToast(), nullptr);
    EXPECT_EQ(layer->getToast()->getLines()[0]->getString(), "third");
}

TEST_F(BaseLayerTest, TheToastsHiddenButtonsAnswerNothing) {
    layer->showToast("note", 2);
    advance(0.6f);
    MyDialog* toast = layer->getToast();
    ASSERT_NE(toast, nullptr);
    for (DropSprite* button : {toast->getFirstButton(), toast->getSecondButton()}) {
        ASSERT_NE(button, nullptr);
        tap(button->convertToWorldSpaceAR({0, 0}));
    }
    advance(0.1f);
    EXPECT_TRUE(layer->dialogAnswers.empty());
    EXPECT_EQ(layer->getToast(), toast);
}

TEST_F(BaseLayerTest, WithoutAnyPictureTheScreenStillBuildsClipsAndToasts) {
    engine::Settings::instance().setResourcesDir(dataDir());
    engine::TextureCache::instance().removeAllTextures();
    RefPtr<RecordingLayer> bare = RecordingLayer::create();
    ASSERT_TRUE(bare);
    runLayer(bare);
    EXPECT_EQ(bare->getBackButtonSize(), engine::Size());
    EXPECT_EQ(bare->getBackMenu()->getChildrenCount(), 0u);
    bare->clipBackground(60, 30);
    bare->clipBackground2(60, 30);
    EXPECT_FALSE(bare->getMaskSprite()->isVisible());
    bare->showToast("no pictures", 2);
    ASSERT_NE(bare->getToast(), nullptr);
    advance(2.1f);
    EXPECT_EQ(bare->getToast(), nullptr);
    EXPECT_TRUE(logContains("bg_main_1.png"));
}
