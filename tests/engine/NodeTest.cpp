// Nodes: hierarchy and draw order, transforms, and the lifetime rules that make removing a
// node from inside its own callbacks safe.

#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/core/Touch.h"
#include "engine/graphics/Canvas.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/CallFuncN.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "support/CountingNode.h"
#include "support/EngineTestFixture.h"

using namespace engine;

namespace {

using NodeTest = EngineTestFixture;

// Records what nodes draw: the id in a fill colour's red channel, the opacity and the transform.
class RecordingCanvas : public Canvas {
public:
    struct Draw {
        int id;
        uint8_t opacity;
        AffineTransform transform;
    };
    void drawTexture(Texture&, const Rect&, const Rect&, const AffineTransform& t, Color3B, uint8_t opacity,
                     BlendMode) override {
        draws.push_back({-1, opacity, t});
    }
    void fillRect(const Rect&, const AffineTransform& t, Color4B color, uint8_t opacity) override {
        draws.push_back({color.r, opacity, t});
    }
    [[nodiscard]] std::vector<int> ids() const {
        std::vector<int> out;
        for (const auto& d : draws) out.push_back(d.id);
        return out;
    }
    std::vector<Draw> draws;
};

class Marker : public Node {
public:
    void draw(Canvas& canvas, const AffineTransform& t, uint8_t opacity) override {
        canvas.fillRect({0, 0, 1, 1}, t, {id_, 0, 0, 255}, opacity);
    }

private:
    uint8_t id_;

protected:
    friend struct engine::RefFactory;
    explicit Marker(uint8_t id) : id_(id) {}
};

RefPtr<Marker> marker(uint8_t id) { return makeRef<Marker>(id); }

RefPtr<Texture> blankTexture(int w, int h) {
    Image image;
    image.initWithPixels(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 255));
    return Texture::createWithImage(std::move(image));
}

void expectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(NodeTest, DefaultAnchorsAndTheSceneFillingTheWindow) {
    EXPECT_EQ(Node::create()->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(Sprite::create()->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(scene()->getContentSize(), Size(800, 480));
    EXPECT_EQ(scene()->boundingBox(), Rect(0, 0, 800, 480));
}

TEST_F(NodeTest, ChildrenDrawByZThenArrivalWithNegativeZBeforeTheParent) {
    auto parent = marker(1);
    scene()->addChild(parent);
    parent->addChild(marker(10), 1);
    parent->addChild(marker(11), -1);
    auto c = marker(12);
    parent->addChild(c, 0);
    parent->addChild(marker(13), 0);
    parent->addChild(marker(14), -1);
    parent->addChild(marker(15), -2);
    auto hidden = marker(16);
    hidden->addChild(marker(17));
    hidden->setVisible(false);
    parent->addChild(hidden, 5);

    RecordingCanvas canvas;
    scene()->visit(canvas, AffineTransform::identity(), 255);
    EXPECT_EQ(canvas.ids(), (std::vector<int>{15, 11, 14, 1, 12, 13, 10}));

    parent->reorderChild(c.get(), 0);  // re-arrives: last among z 0
    canvas.draws.clear();
    scene()->visit(canvas, AffineTransform::identity(), 255);
    EXPECT_EQ(canvas.ids(), (std::vector<int>{15, 11, 14, 1, 13, 12, 10}));
}

TEST_F(NodeTest, VisitPassesTheWorldTransformAndCascadedOpacity) {
    auto parent = marker(1);
    parent->setPosition(100, 100);
    parent->setRotation(90);
    parent->setOpacity(128);
    auto child = marker(2);
    child->setPosition(10, 0);
    child->setOpacity(128);
    parent->addChild(child);
    scene()->addChild(parent);

    RecordingCanvas canvas;
    scene()->visit(canvas, AffineTransform::identity(), 255);
    ASSERT_EQ(canvas.draws.size(), 2u);
    EXPECT_EQ(canvas.draws[0].opacity, 128);
    EXPECT_EQ(canvas.draws[1].opacity, 64);
    expectNear(canvas.draws[1].transform.apply({0, 0}), {100, 90});  // clockwise: +x turns to -y

    parent->setCascadeOpacityEnabled(false);
    canvas.draws.clear();
    scene()->visit(canvas, AffineTransform::identity(), 255);
    EXPECT_EQ(canvas.draws[1].opacity, 128);
}

TEST_F(NodeTest, BoundingBoxOfARotatedOrScaledSprite) {
    struct Case {
        const char* name;
        Vec2 anchor;
        float scaleX, scaleY, rotation;
        Rect expected;
    };
    const float h = 150 * std::sqrt(0.5f) / 2;  // half the extent of a 100 x 50 box turned by 45 degrees
    const Case cases[] = {
        {"plain", {0.5f, 0.5f}, 1, 1, 0, {150, 75, 100, 50}},
        {"scaled", {0.5f, 0.5f}, 2, 2, 0, {100, 50, 200, 100}},
        {"quarter turn", {0.5f, 0.5f}, 1, 1, 90, {175, 50, 50, 100}},
        {"stretched and turned", {0.5f, 0.5f}, 2, 1, 90, {175, 0, 50, 200}},
        {"eighth turn", {0.5f, 0.5f}, 1, 1, 45, {200 - h, 100 - h, 2 * h, 2 * h}},
        {"turned about the corner", {0, 0}, 1, 1, 90, {200, 0, 50, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sprite = Sprite::createWithTexture(blankTexture(100, 50));
        sprite->setPosition(200, 100);
        sprite->setAnchorPoint(c.anchor);
        sprite->setScale(c.scaleX, c.scaleY);
        sprite->setRotation(c.rotation);
        const Rect box = sprite->boundingBox();
        expectNear(box.origin, c.expected.origin);
        EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-3f);
        EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-3f);
    }
}

TEST_F(NodeTest, ConvertToNodeSpaceUndoesConvertToWorldSpace) {
    auto parent = Node::create();
    parent->setPosition(100, 100);
    parent->setRotation(90);
    parent->setScale(2);
    auto child = Node::create();
    child->setPosition(10, 0);
    parent->addChild(child);
    scene()->addChild(parent);
    expectNear(child->convertToWorldSpace({0, 0}), {100, 80});
    expectNear(child->convertToNodeSpace({100, 80}), {0, 0});

    auto inner = Node::create();
    inner->setContentSize({20, 10});
    inner->setAnchorPoint({0.5f, 0.5f});
    inner->setPosition(-30, 45);
    inner->setRotation(30);
    inner->setScale(0.5f, 3);
    child->addChild(inner);
    for (Vec2 p : {Vec2(0, 0), Vec2(123, -45), Vec2(800, 480)}) {
        expectNear(inner->convertToWorldSpace(inner->convertToNodeSpace(p)), p);
        expectNear(inner->convertToWorldSpaceAR(inner->convertToNodeSpaceAR(p)), p);
    }
    expectNear(inner->convertToNodeSpaceAR(inner->convertToWorldSpace({10, 5})), {0, 0});

    auto touch = engine::makeRef<Touch>(1);
    touch->begin({123, 45}, {123, 435});
    expectNear(inner->convertTouchToNodeSpace(touch.get()), inner->convertToNodeSpace({123, 45}));
    expectNear(inner->convertTouchToNodeSpaceAR(touch.get()), inner->convertToNodeSpaceAR({123, 45}));
}

TEST_F(NodeTest, ChildrenByTag) {
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child, 0, 42);
    EXPECT_EQ(parent->getChildByTag(42), child.get());
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    parent->removeChildByTag(42);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(child->getParent(), nullptr);
    parent->removeChildByTag(42);
    EXPECT_TRUE(logContains("no child with tag 42"));
}

TEST_F(NodeTest, NodeCannotBeAddedBelowItself) {
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    child->addChild(parent);
    parent->addChild(parent);
    EXPECT_EQ(child->getChildrenCount(), 0u);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_TRUE(logContains("cannot be added below itself"));
}

TEST_F(NodeTest, NodeRemovingItselfFromItsActionCallbackIsFreedAfterwards) {
    const int before = CountingNode::live();
    {
        auto node = CountingNode::create();
        scene()->addChild(node);
        node->runAction(Sequence::create({DelayTime::create(0.1f), CallFuncN::create([](Node* n) {
                                              n->removeFromParent(true);
                                              n->setTag(1);  // still alive until the callback returns
                                          }),
                                          MoveBy::create(1, {10, 0})}));
        node->schedule("t", [](float) {}, 0.5f);
    }
    advance(0.2f);
    EXPECT_EQ(CountingNode::live(), before);
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
    advance(1.f);
}

TEST_F(NodeTest, NodeRemovingItselfFromItsTimerCallbackIsFreedAfterwards) {
    const int before = CountingNode::live();
    int laterCalls = 0;
    {
        auto node = CountingNode::create();
        scene()->addChild(node);
        Node* self = node.get();
        node->schedule("die", [self](float) {
            self->removeFromParent(true);
            self->setTag(1);  // still alive until the callback returns
        }, 0.1f);
        node->schedule("later", [&laterCalls](float) { ++laterCalls; });  // after "die" in the same frame
        node->runAction(MoveBy::create(1, {10, 0}));
    }
    advance(0.2f);
    EXPECT_EQ(CountingNode::live(), before);
    EXPECT_EQ(laterCalls, 5) << "frames before the removal only";
}

TEST_F(NodeTest, CleanupStopsTheActionsAndTimersOfAllChildren) {
    auto parent = Node::create();
    auto child = Node::create();
    auto grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    scene()->addChild(parent);
    int ticks = 0;
    for (Node* n : {parent.get(), child.get(), grandchild.get()}) {
        n->runAction(MoveBy::create(1, {60, 0}));
        n->schedule("t", [&ticks](float) { ++ticks; });
    }
    parent->removeFromParent(true);
    for (Node* n : {parent.get(), child.get(), grandchild.get()}) {
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        EXPECT_FALSE(n->isScheduled("t"));
    }
    scene()->addChild(parent);  // clean-up is final: coming back does not restart them
    advance(1.f);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(grandchild->getPositionX(), 0.f);
}

TEST_F(NodeTest, RemovalWithoutCleanupPausesUntilTheNodeIsBack) {
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    scene()->addChild(parent);
    int ticks = 0;
    child->runAction(MoveBy::create(1, {60, 0}));
    child->schedule("t", [&ticks](float) { ++ticks; });
    advance(0.5f);
    parent->removeFromParent(false);
    EXPECT_FALSE(child->isRunning());
    advance(1.f);
    EXPECT_EQ(ticks, 30);
    EXPECT_NEAR(child->getPositionX(), 30.f, 1e-3f);

    scene()->addChild(parent);
    EXPECT_TRUE(child->isRunning());
    advance(0.5f);
    EXPECT_EQ(ticks, 60);
    EXPECT_FLOAT_EQ(child->getPositionX(), 60.f);
}

// A tree handed a scheduler and action manager of its own (as the director hands its own to
// the scene it runs) runs its nodes' timers and actions there, including nodes added later
// and their children; a node whose actions started elsewhere keeps them where they run; a
// node that leaves the tree is back on the director's.
TEST_F(NodeTest, ATreeRunsOnTheSchedulerAndActionManagerItWasHanded) {
    Scheduler scheduler;
    ActionManager actions;
    scheduler.setActionPass([&actions](float dt) { actions.update(dt); });
    auto root = Scene::create();
    auto early = Node::create();
    root->addChild(early);
    root->setRunners(&scheduler, &actions);
    root->onEnter();
    auto parent = Node::create();
    auto child = Node::create();
    auto started = Node::create();
    started->runAction(MoveBy::create(1, {60, 0}));  // before it is attached: on the director's
    parent->addChild(child);
    parent->addChild(started);
    root->addChild(parent);
    int ticks = 0;
    early->schedule("t", [&ticks](float) { ++ticks; });
    parent->runAction(MoveBy::create(1, {30, 0}));

    Director* director = Director::getInstance();
    for (Node* n : {early.get(), parent.get(), child.get()}) {
        EXPECT_EQ(n->getScheduler(), &scheduler);
        EXPECT_EQ(n->getActionManager(), &actions);
    }
    EXPECT_EQ(started->getActionManager(), director->getActionManager());
    EXPECT_EQ(actions.numberOfRunningActionsInTarget(parent.get()), 1u);
    advance(0.5f);  // the director's frames move only what runs on the director's
    EXPECT_EQ(ticks, 0);
    EXPECT_FLOAT_EQ(parent->getPositionX(), 0.f);
    EXPECT_NEAR(started->getPositionX(), 30.f, 1e-3f);
    scheduler.update(0.5f);
    scheduler.update(0.5f);
    EXPECT_EQ(ticks, 2);
    EXPECT_FLOAT_EQ(parent->getPositionX(), 30.f);

    parent->runAction(MoveBy::create(1, {30, 0}));
    parent->removeFromParent(true);
    EXPECT_EQ(actions.numberOfRunningActionsInTarget(parent.get()), 0u);
    EXPECT_EQ(parent->getActionManager(), director->getActionManager());
    EXPECT_EQ(child->getScheduler(), director->getScheduler());
    root->onExit();
    root->cleanup();
}

// The director takes its own back from the scene it stops running: a scene kept past the
// director's reset runs its nodes' actions on the new director's, not on freed ones.
TEST_F(NodeTest, AReplacedOrResetSceneGivesTheDirectorsRunnersBack) {
    const RefPtr<Scene> kept(scene());
    auto node = Node::create();
    kept->addChild(node);
    EXPECT_EQ(node->getScheduler(), Director::getInstance()->getScheduler());
    Director::resetInstance();
    Director* fresh = Director::getInstance();
    node->runAction(MoveBy::create(1, {60, 0}));
    node->schedule("t", [](float) {});
    EXPECT_EQ(fresh->getActionManager()->numberOfRunningActionsInTarget(node.get()), 1u);
    EXPECT_TRUE(fresh->getScheduler()->hasTimers(node.get()));
    node->cleanup();
}

}  // namespace
