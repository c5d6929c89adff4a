// Layers: window-filling geometry, touch registration while on screen in both modes,
// priority and swallowing, and the colour layer's fill.

#include <functional>

#include "InputTestFixture.h"
#include "engine/core/Touch.h"
#include "engine/graphics/Canvas.h"
#include "engine/nodes/LayerColor.h"

using engine::Layer;
using engine::makeRef;
using engine::RefPtr;
using engine::Touch;
using engine::TouchMode;
using inputtest::Journal;

namespace {

// A layer that journals every touch callback; in OneByOne mode it claims every touch.
class RecordingLayer : public Layer {
public:
    static RefPtr<RecordingLayer> create(std::string name, Journal& journal) {
        auto layer = makeRef<RecordingLayer>(std::move(name), journal);
        return layer->init() ? layer : nullptr;
    }

    bool onTouchBegan(Touch*) override { journal_.add(name_, "began"); return true; }
    void onTouchEnded(Touch*) override { journal_.add(name_, "ended"); }
    void onTouchesBegan(const std::vector<Touch*>&) override { journal_.add(name_, "set-began"); }
    void onTouchesEnded(const std::vector<Touch*>&) override { journal_.add(name_, "set-ended"); }

private:
    std::string name_;
    Journal& journal_;

protected:
    friend struct engine::RefFactory;
    RecordingLayer(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}
};

class LayerTouches : public inputtest::InputTest {
protected:
    RefPtr<RecordingLayer> layer(const std::string& name, TouchMode mode, int priority = 0) {
        auto l = RecordingLayer::create(name, journal);
        l->setTouchMode(mode);
        l->setTouchPriority(priority);
        l->setTouchEnabled(true);
        return l;
    }
    Journal journal;
    using Lines = std::vector<std::string>;
};

TEST_F(LayerTouches, LayerFillsTheWindowAndScalesAboutItsCentre) {
    auto l = Layer::create();
    EXPECT_EQ(l->getContentSize(), engine::Size(800, 480));
    EXPECT_EQ(l->boundingBox(), engine::Rect(0, 0, 800, 480));
    l->setScale(0.5f);
    EXPECT_EQ(l->boundingBox(), engine::Rect(200, 120, 400, 240));
    l->setScale(1.f);
    l->setPosition(30, 40);
    EXPECT_EQ(l->boundingBox(), engine::Rect(30, 40, 800, 480));
}

TEST_F(LayerTouches, EnabledLayerReceivesTouchesOnlyWhileOnScreen) {
    auto standard = layer("standard", TouchMode::AllAtOnce);
    auto targeted = layer("targeted", TouchMode::OneByOne, 5);
    auto disabled = RecordingLayer::create("disabled", journal);
    tap({10, 10});
    EXPECT_TRUE(journal.lines.empty()) << "not on screen yet";

    scene()->addChild(standard);
    scene()->addChild(targeted);
    scene()->addChild(disabled);
    targeted->setSwallowsTouches(false);
    tap({10, 10});
    EXPECT_EQ(journal.lines, (Lines{"targeted:began", "standard:set-began", "targeted:ended", "standard:set-ended"}));

    journal.lines.clear();
    standard->removeFromParent();
    targeted->setTouchEnabled(false);
    tap({10, 10});
    EXPECT_TRUE(journal.lines.empty());

    // A layer put back on screen registers again; modes can change while it is there.
    scene()->addChild(standard);
    standard->setTouchMode(TouchMode::OneByOne);
    tap({10, 10});
    EXPECT_EQ(journal.lines, (Lines{"standard:began", "standard:ended"}));
}

TEST_F(LayerTouches, OneByOneLayersFollowPriorityAndChildrenAreAskedBeforeTheirParent) {
    auto parent = layer("parent", TouchMode::OneByOne);
    auto child = layer("child", TouchMode::OneByOne);
    auto early = layer("early", TouchMode::OneByOne, -1);
    early->setSwallowsTouches(false);
    parent->addChild(child);
    scene()->addChild(early);
    scene()->addChild(parent);
    tap({10, 10});
    EXPECT_EQ(journal.lines, (Lines{"early:began", "child:began", "early:ended", "child:ended"}));

    journal.lines.clear();
    early->setTouchPriority(10);  // re-registers behind the others
    early->setSwallowsTouches(true);
    child->setTouchEnabled(false);
    tap({10, 10});
    EXPECT_EQ(journal.lines, (Lines{"parent:began", "parent:ended"}));
}

// Records fillRect calls.
class RecordingCanvas : public engine::Canvas {
public:
    void drawTexture(engine::Texture&, const engine::Rect&, const engine::Rect&, const engine::AffineTransform&,
                     engine::Color3B, uint8_t, engine::BlendMode) override {}
    void fillRect(const engine::Rect& dest, const engine::AffineTransform& transform, engine::Color4B color,
                  uint8_t opacity) override {
        fills.push_back({transform.applyToRect(dest), color, opacity});
    }
    struct Fill { engine::Rect world; engine::Color4B color; uint8_t opacity; };
    std::vector<Fill> fills;
};

using LayerColorTest = EngineTestFixture;

TEST_F(LayerColorTest, FillsItsRectangleWithItsColourAndCascadedOpacity) {
    auto parent = engine::Node::create();
    parent->setOpacity(128);
    auto shade = engine::LayerColor::create({10, 20, 30, 200}, 100, 50);
    ASSERT_TRUE(shade);
    shade->setPosition(5, 6);
    parent->addChild(shade);
    EXPECT_EQ(engine::LayerColor::create({0, 0, 0, 255})->getContentSize(), engine::Size(800, 480));

    RecordingCanvas canvas;
    parent->visit(canvas, engine::AffineTransform::identity(), 255);
    shade->setColor({1, 2, 3});
    shade->setOpacity(0);
    parent->visit(canvas, engine::AffineTransform::identity(), 255);  // fully transparent: nothing drawn
    ASSERT_EQ(canvas.fills.size(), 1u);
    EXPECT_EQ(canvas.fills[0].world, engine::Rect(5, 6, 100, 50));
    EXPECT_EQ(canvas.fills[0].color, (engine::Color4B{10, 20, 30, 255}));
    EXPECT_EQ(canvas.fills[0].opacity, 200 * 128 / 255);

    shade->setOpacity(255);
    parent->visit(canvas, engine::AffineTransform::identity(), 255);
    ASSERT_EQ(canvas.fills.size(), 2u);
    EXPECT_EQ(canvas.fills[1].color, (engine::Color4B{1, 2, 3, 255}));
}

}  // namespace
