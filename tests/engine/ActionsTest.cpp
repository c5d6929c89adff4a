// Actions: what each one does to its node over time, how containers split time among their
// children, changes made from inside action callbacks, and pause-all / resume.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/CallFuncN.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "support/EngineTestFixture.h"

using namespace engine;

namespace {

class ActionsTest : public EngineTestFixture {
protected:
    RefPtr<Node> addNode() {
        auto node = Node::create();
        scene()->addChild(node);
        return node;
    }
    static ActionManager& actions() { return *Director::getInstance()->getActionManager(); }
    static void frame(float dt) { Director::getInstance()->mainLoop(dt); }
};

using Values = std::vector<float>;

// One interval action of 1 s on a node prepared by `prepare`: the values read half-way and at the end.
struct IntervalCase {
    const char* name;
    std::function<void(Node&)> prepare;
    std::function<RefPtr<Action>()> make;
    std::function<Values(const Node&)> read;
    Values halfway;
    Values end;
    float halfwayTolerance = 1e-3f;  // byte values (opacity, colour) round half-way points
};

Values position(const Node& n) { return {n.getPositionX(), n.getPositionY()}; }
Values scale(const Node& n) { return {n.getScaleX(), n.getScaleY()}; }
Values rotation(const Node& n) { return {n.getRotation()}; }
Values opacity(const Node& n) { return {float(n.getOpacity())}; }
Values color(const Node& n) { return {float(n.getColor().r), float(n.getColor().g), float(n.getColor().b)}; }

TEST_F(ActionsTest, IntervalActionsGoFromTheStartValueToTheEndValue) {
    const IntervalCase cases[] = {
        {"MoveTo", [](Node& n) { n.setPosition(100, 100); }, [] { return MoveTo::create(1, {300, 0}); }, position,
         {200, 50}, {300, 0}},
        {"MoveBy", [](Node& n) { n.setPosition(100, 100); }, [] { return MoveBy::create(1, {50, -20}); }, position,
         {125, 90}, {150, 80}},
        {"ScaleTo uniform", [](Node&) {}, [] { return ScaleTo::create(1, 3); }, scale, {2, 2}, {3, 3}},
        {"ScaleTo per axis", [](Node&) {}, [] { return ScaleTo::create(1, 2, 0.5f); }, scale, {1.5f, 0.75f}, {2, 0.5f}},
        {"ScaleBy", [](Node& n) { n.setScale(2); }, [] { return ScaleBy::create(1, 3, 0.5f); }, scale, {4, 1.5f}, {6, 1}},
        {"RotateBy", [](Node& n) { n.setRotation(30); }, [] { return RotateBy::create(1, -90); }, rotation, {-15}, {-60}},
        {"FadeTo", [](Node&) {}, [] { return FadeTo::create(1, 55); }, opacity, {155}, {55}},
        {"FadeIn starts from 0", [](Node& n) { n.setOpacity(200); }, [] { return FadeIn::create(1); }, opacity, {127.5f}, {255}, 0.5f},
        {"FadeOut starts from 255", [](Node& n) { n.setOpacity(100); }, [] { return FadeOut::create(1); }, opacity, {127.5f}, {0}, 0.5f},
        {"TintTo", [](Node&) {}, [] { return TintTo::create(1, 0, 100, 255); }, color, {127.5f, 177.5f, 255}, {0, 100, 255}, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = addNode();
        c.prepare(*node);
        node->runAction(c.make());
        advance(0.5f);
        const Values half = c.read(*node);
        ASSERT_EQ(half.size(), c.halfway.size());
        for (size_t i = 0; i < half.size(); ++i) EXPECT_NEAR(half[i], c.halfway[i], c.halfwayTolerance) << "value " << i;
        advance(0.5f);
        EXPECT_EQ(c.read(*node), c.end);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionsTest, RotateToTurnsTheShortestWay) {
    struct Case {
        float from, to, halfway, end;
    };
    const Case cases[] = {
        {350, 10, 360, 370},   // +20 through 0
        {10, 350, 0, -10},     // -20 through 0
        {0, 180, 90, 180},     // half a turn goes clockwise
        {0, -180, 90, 180},
        {90, 765, 67.5f, 45},  // 765 shows as 45: -45
        {-30, 30, 0, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        auto node = addNode();
        node->setRotation(c.from);
        node->runAction(RotateTo::create(1, c.to));
        advance(0.5f);
        EXPECT_NEAR(node->getRotation(), c.halfway, 1e-3f);
        advance(0.5f);
        EXPECT_FLOAT_EQ(node->getRotation(), c.end);
    }
}

TEST_F(ActionsTest, ActionAdvancesByTheFrameTimeFromTheFrameAfterRunAction) {
    auto node = addNode();
    node->runAction(MoveBy::create(1, {60, 0}));
    EXPECT_EQ(node->getPositionX(), 0.f);
    frames(1);
    EXPECT_NEAR(node->getPositionX(), 1.f, 1e-4f);
}

TEST_F(ActionsTest, ShortScaleThenDelayThenCallbackCallsBackAfterTheirSum) {
    auto node = addNode();
    int frameNo = 0, calledAt = -1, calls = 0;
    node->runAction(Sequence::create({ScaleTo::create(0.01f, 0.5f), DelayTime::create(0.3f), CallFunc::create([&] {
                                          calledAt = frameNo;
                                          ++calls;
                                      })}));
    for (frameNo = 1; frameNo <= 60; ++frameNo) frame(kFrame);
    EXPECT_EQ(calls, 1);
    EXPECT_GE(calledAt * kFrame, 0.31f);
    EXPECT_LT(calledAt * kFrame, 0.31f + kFrame);
    EXPECT_EQ(node->getScale(), 0.5f);
}

TEST_F(ActionsTest, SequenceSplitsItsTimeExactlySoManyChildrenDoNotDrift) {
    auto node = addNode();
    std::vector<RefPtr<FiniteTimeAction>> steps;
    for (int i = 0; i < 100; ++i) steps.push_back(MoveBy::create(0.1f, {1, 0}));
    int frameNo = 0, calledAt = -1;
    steps.push_back(CallFunc::create([&] { calledAt = frameNo; }));
    node->runAction(Sequence::create(steps));
    for (frameNo = 1; frameNo <= 630; ++frameNo) {
        frame(kFrame);
        if (frameNo == 300) {
            EXPECT_NEAR(node->getPositionX(), 50.f, 1e-3f);
        }
    }
    EXPECT_EQ(calledAt, 600) << "the final callback fires when 10 s have passed, not later";
    EXPECT_NEAR(node->getPositionX(), 100.f, 1e-3f);
}

TEST_F(ActionsTest, SequenceFiresInstantChildrenWhenItsTimeReachesThem) {
    auto node = addNode();
    std::vector<int> firstAt, lastAt;
    int frameNo = 0;
    node->runAction(Sequence::create({CallFunc::create([&] { firstAt.push_back(frameNo); }), DelayTime::create(0.5f),
                                      CallFunc::create([&] { lastAt.push_back(frameNo); })}));
    for (frameNo = 1; frameNo <= 40; ++frameNo) frame(kFrame);
    EXPECT_EQ(firstAt, std::vector<int>{1}) << "a zero-length child at the start fires in the first step";
    EXPECT_EQ(lastAt, std::vector<int>{30}) << "the one at the end fires when the total is reached";
}

TEST_F(ActionsTest, OneLongFrameFinishesEveryChildInOrder) {
    auto node = addNode();
    std::vector<Values> seen;
    node->runAction(Sequence::create({MoveBy::create(0.2f, {10, 0}), CallFuncN::create([&](Node* n) { seen.push_back(position(*n)); }),
                                      MoveBy::create(0.2f, {0, 10}), CallFuncN::create([&](Node* n) { seen.push_back(position(*n)); }),
                                      DelayTime::create(1)}));
    frame(10.f);
    EXPECT_EQ(seen, (std::vector<Values>{{10, 0}, {10, 10}}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SpawnRunsChildrenTogetherForTheLongestDuration) {
    auto node = addNode();
    int calls = 0;
    auto spawn = Spawn::create({MoveBy::create(1, {60, 0}), RotateBy::create(0.5f, 90), CallFunc::create([&] { ++calls; })});
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.f);
    node->runAction(spawn);
    frames(1);
    EXPECT_EQ(calls, 1);
    advance(0.5f - kFrame);
    EXPECT_FLOAT_EQ(node->getRotation(), 90.f);
    EXPECT_NEAR(node->getPositionX(), 30.f, 1e-3f);
    advance(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60.f);
    EXPECT_FLOAT_EQ(node->getRotation(), 90.f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatRunsItsActionTheGivenNumberOfTimes) {
    for (const bool oneLongFrame : {false, true}) {
        SCOPED_TRACE(oneLongFrame ? "one long frame" : "1/60 s frames");
        auto node = addNode();
        std::vector<float> xAtCall;
        auto repeat = Repeat::create(
            Sequence::create({MoveBy::create(0.25f, {10, 0}), CallFuncN::create([&](Node* n) { xAtCall.push_back(n->getPositionX()); })}), 3);
        EXPECT_FLOAT_EQ(repeat->getDuration(), 0.75f);
        node->runAction(repeat);
        if (oneLongFrame) frame(5.f);
        else advance(1.f);
        EXPECT_EQ(xAtCall, (std::vector<float>{10, 20, 30}));
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionsTest, RepeatForeverCarriesTheOvershootIntoTheNextCycle) {
    auto node = addNode();
    int calls = 0;
    node->runAction(RepeatForever::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })})));
    advance(6.f);
    EXPECT_EQ(calls, 60) << "cycles of 0.1 s at 1/60 s frames: 60 in 6 s, not one per 7 frames";
    frame(0.35f);
    EXPECT_EQ(calls, 63) << "a long frame completes every cycle it crosses";
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, BlinkTogglesVisibilityAndRestoresIt) {
    auto node = addNode();
    node->runAction(Blink::create(1, 2));
    std::vector<bool> seen;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        if (seen.empty() || seen.back() != node->isVisible()) seen.push_back(node->isVisible());
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true})) << "hidden then shown, twice";
    EXPECT_TRUE(node->isVisible());

    auto hidden = addNode();
    hidden->setVisible(false);
    hidden->runAction(Blink::create(1, 2));
    advance(0.3f);
    EXPECT_TRUE(hidden->isVisible());
    hidden->stopAllActions();
    EXPECT_FALSE(hidden->isVisible()) << "stopping restores the visibility it had";
}

RefPtr<Texture> blankTexture(int w, int h) {
    Image image;
    image.initWithPixels(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 255));
    return Texture::createWithImage(std::move(image));
}

TEST_F(ActionsTest, AnimateShowsEachFrameForItsDelayAndMayRestoreTheOriginal) {
    auto sheet = blankTexture(6, 2);
    std::vector<RefPtr<SpriteFrame>> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(SpriteFrame::createWithTexture(sheet, {float(2 * i), 0, 2, 2}));
    for (const bool restore : {true, false}) {
        SCOPED_TRACE(restore ? "restoring" : "keeping the last frame");
        auto sprite = Sprite::createWithTexture(blankTexture(8, 8));
        scene()->addChild(sprite);
        auto animation = Animation::create(frames, 0.1f);
        animation->setRestoreOriginalFrame(restore);
        auto animate = Animate::create(animation);
        EXPECT_FLOAT_EQ(animate->getDuration(), 0.3f);
        sprite->runAction(animate);

        std::vector<int> shown;  // the frame shown after each 1/60 s
        for (int i = 0; i < 18; ++i) {
            this->frames(1);
            int index = -1;
            for (int f = 0; f < 3; ++f)
                if (sprite->isFrameDisplayed(frames[f].get())) index = f;
            shown.push_back(index);
        }
        EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, restore ? -1 : 2}));
        EXPECT_EQ(sprite->getContentSize(), restore ? Size(8, 8) : Size(2, 2));
    }
}

TEST_F(ActionsTest, AnimateOnANodeThatIsNotASpriteDoesNothing) {
    auto node = addNode();
    auto frame = SpriteFrame::createWithTexture(blankTexture(2, 2), {0, 0, 2, 2});
    node->runAction(Animate::create(Animation::create({frame}, 0.1f)));
    advance(0.2f);
    EXPECT_TRUE(logContains("Animate: the target is not a sprite"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

class Gauge : public Node, public ProgressTarget {
public:
    [[nodiscard]] float getPercentage() const override { return percent_; }
    void setPercentage(float p) override { percent_ = p; }

private:
    float percent_ = 0.f;

protected:
    friend struct engine::RefFactory;
    Gauge() = default;
};

TEST_F(ActionsTest, ProgressActionsDriveThePercentage) {
    struct Case {
        const char* name;
        float start;
        std::function<RefPtr<Action>()> make;
        float halfway, end;
    };
    const Case cases[] = {
        {"ProgressTo from the current value", 20, [] { return ProgressTo::create(1, 80); }, 50, 80},
        {"ProgressTo from full starts at 0", 100, [] { return ProgressTo::create(1, 80); }, 40, 80},
        {"ProgressFromTo", 0, [] { return ProgressFromTo::create(1, 90, 10); }, 50, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto gauge = makeRef<Gauge>();
        scene()->addChild(gauge);
        gauge->setPercentage(c.start);
        gauge->runAction(c.make());
        advance(0.5f);
        EXPECT_NEAR(gauge->getPercentage(), c.halfway, 1e-3f);
        advance(0.5f);
        EXPECT_FLOAT_EQ(gauge->getPercentage(), c.end);
    }
    auto plain = addNode();
    plain->runAction(ProgressTo::create(0.1f, 50));
    advance(0.2f);
    EXPECT_TRUE(logContains("ProgressTo: the target shows no percentage"));
}

TEST_F(ActionsTest, CallFuncVariantsPassTheNodeAndTheData) {
    auto node = addNode();
    int data = 7;
    Node* seenNode = nullptr;
    void* seenData = nullptr;
    int plainCalls = 0;
    node->runAction(Spawn::create({CallFunc::create([&] { ++plainCalls; }), CallFuncN::create([&](Node* n) { seenNode = n; }),
                                   CallFuncND::create([&](Node*, void* d) { seenData = d; }, &data)}));
    frames(2);
    EXPECT_EQ(plainCalls, 1);
    EXPECT_EQ(seenNode, node.get());
    EXPECT_EQ(seenData, &data);
}

TEST_F(ActionsTest, ActionsAreFoundAndStoppedByTagAndByPointer) {
    auto node = addNode();
    auto move = MoveBy::create(1, {60, 0});
    move->setTag(5);
    Action* turn = node->runAction(RotateBy::create(1, 60));
    node->runAction(move);
    EXPECT_EQ(node->getActionByTag(5), move.get());
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);

    advance(0.5f);
    node->stopActionByTag(5);
    node->stopAction(turn);
    EXPECT_EQ(node->getActionByTag(5), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    advance(0.5f);
    EXPECT_NEAR(node->getPositionX(), 30.f, 1e-3f);
    EXPECT_NEAR(node->getRotation(), 30.f, 1e-3f);
}

TEST_F(ActionsTest, CallbackThatStopsOrReplacesItsSequenceEndsItThere) {
    auto stopped = addNode();
    stopped->runAction(Sequence::create({CallFuncN::create([](Node* n) { n->stopAllActions(); }), MoveBy::create(1, {100, 0})}));
    auto replaced = addNode();
    replaced->runAction(Sequence::create({CallFuncN::create([](Node* n) {
                                              n->stopAllActions();
                                              n->runAction(MoveBy::create(1, {0, 50}));
                                          }),
                                          MoveBy::create(1, {100, 0})}));
    advance(2.f);
    EXPECT_EQ(stopped->getPosition(), Vec2(0, 0));
    EXPECT_EQ(replaced->getPosition(), Vec2(0, 50));
}

TEST_F(ActionsTest, RunningAnActionThatAlreadyRunsIsRefused) {
    auto a = addNode();
    auto b = addNode();
    auto move = MoveBy::create(1, {60, 0});
    a->runAction(move);
    b->runAction(move);
    EXPECT_TRUE(logContains("already running"));
    advance(1.f);
    EXPECT_FLOAT_EQ(a->getPositionX(), 60.f);
    EXPECT_EQ(b->getPositionX(), 0.f);
    b->runAction(move);  // finished actions may run again
    advance(1.f);
    EXPECT_FLOAT_EQ(b->getPositionX(), 60.f);
}

// A custom interval action: records the t values it is given.
class Recorder : public ActionInterval {
public:
    void update(float t) override { ts_.push_back(t); }

private:
    std::vector<float>& ts_;

protected:
    friend struct engine::RefFactory;
    explicit Recorder(std::vector<float>& ts) : ActionInterval(0.5f), ts_(ts) {}
};

TEST_F(ActionsTest, CustomIntervalActionGetsRisingTimeEndingAtOne) {
    auto node = addNode();
    std::vector<float> ts;
    node->runAction(makeRef<Recorder>(ts));
    advance(1.f);
    ASSERT_EQ(ts.size(), 30u);
    EXPECT_NEAR(ts.front(), 1.f / 30, 1e-5f);
    for (size_t i = 1; i < ts.size(); ++i) EXPECT_GT(ts[i], ts[i - 1]);
    EXPECT_EQ(ts.back(), 1.f);
}

TEST_F(ActionsTest, PauseAllAndResumeRestoreExactlyThePausedTargets) {
    auto pausedBefore = addNode();
    auto b = addNode();
    auto c = addNode();
    for (auto* n : {pausedBefore.get(), b.get(), c.get()}) n->runAction(MoveBy::create(1, {60, 0}));
    actions().pauseTarget(pausedBefore.get());

    const std::set<ActionTarget*> paused = actions().pauseAllRunningActions();
    EXPECT_EQ(paused, (std::set<ActionTarget*>{b.get(), c.get()}));
    advance(0.5f);
    EXPECT_EQ(b->getPositionX() + c->getPositionX(), 0.f);

    actions().resumeTargets(paused);
    advance(0.5f);
    EXPECT_EQ(pausedBefore->getPositionX(), 0.f);
    EXPECT_NEAR(b->getPositionX(), 30.f, 1e-3f);
    EXPECT_NEAR(c->getPositionX(), 30.f, 1e-3f);
    EXPECT_TRUE(actions().isTargetPaused(pausedBefore.get()));
}

// The next event is kept from one question to the next: it must come no later than the
// actions say when asked afresh, whatever was added, ended, paused or resumed in between.
TEST_F(ActionsTest, TheNextEventIsKeptUntilItComesOrAnActionIsAddedOrATargetResumed) {
    auto a = addNode();
    auto b = addNode();
    const double none = std::numeric_limits<double>::infinity();
    struct Step {
        const char* what;
        std::function<void()> change;
        double next;  // seconds to the next event afterwards
    };
    const Step steps[] = {
        {"nothing runs", [] {}, none},
        {"a 0.5 s scale", [&] { a->runAction(ScaleTo::create(0.5f, 2)); }, 0.5},
        {"0.2 s later", [] { actions().update(0.2f); }, 0.3},
        {"a 0.1 s delay added", [&] { b->runAction(DelayTime::create(0.1f)); }, 0.1},
        {"the delay ended", [] { actions().update(0.1f); }, 0.2},
        {"the scale's node paused and 0.3 s passed", [&] { actions().pauseTarget(a.get()); actions().update(0.3f); }, none},
        {"resumed", [&] { actions().resumeTarget(a.get()); }, 0.2},
        {"a sequence added", [&] { b->runAction(Sequence::create({DelayTime::create(0.05f), ScaleTo::create(0.1f, 3)})); },
         0},  // its first child starts at its first step
        {"0.01 s later", [] { actions().update(0.01f); }, 0.04},
        {"its delay ended", [] { actions().update(0.04f); }, 0.1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const double next = actions().secondsToNextEvent();
        if (step.next == none) EXPECT_EQ(next, none);
        else EXPECT_NEAR(next, step.next, 1e-5);
    }
}

TEST_F(ActionsTest, ActionsAndTimersOfANodeNotYetInTheSceneStartWhenItEnters) {
    auto node = Node::create();
    int ticks = 0;
    node->runAction(MoveBy::create(1, {60, 0}));
    node->schedule("t", [&](float) { ++ticks; });
    advance(1.f);
    EXPECT_EQ(node->getPositionX(), 0.f);
    EXPECT_EQ(ticks, 0);

    scene()->addChild(node);
    advance(0.5f);
    EXPECT_NEAR(node->getPositionX(), 30.f, 1e-3f);
    EXPECT_EQ(ticks, 30);
}

}  // namespace
