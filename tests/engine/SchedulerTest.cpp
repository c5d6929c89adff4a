// Timers: firing rules, changes made from inside callbacks, and pause-all / resume.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/Node.h"
#include "support/EngineTestFixture.h"

using engine::Director;
using engine::Node;
using engine::RefPtr;

namespace {

class SchedulerTest : public EngineTestFixture {
protected:
    RefPtr<Node> addNode() {
        auto node = Node::create();
        scene()->addChild(node);
        return node;
    }
    static engine::Scheduler& scheduler() { return *Director::getInstance()->getScheduler(); }
    static void frame(float dt) { Director::getInstance()->mainLoop(dt); }
};

struct Call {
    int frame;
    float dt;
};

TEST_F(SchedulerTest, IntervalTimerFiresOncePerReachedIntervalWithTheAccumulatedTime) {
    auto node = addNode();
    std::vector<Call> calls;
    int frameNo = 0;
    node->schedule("tick", [&](float dt) { calls.push_back({frameNo, dt}); }, 1.f);
    for (frameNo = 1; frameNo <= 600; ++frameNo) frame(kFrame);

    ASSERT_EQ(calls.size(), 10u);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].frame, 60 * static_cast<int>(i + 1)) << "firing " << i;
        EXPECT_NEAR(calls[i].dt, 1.f, 1e-4f) << "firing " << i;
    }
}

TEST_F(SchedulerTest, LongFrameFiresOnceNotOncePerInterval) {
    auto node = addNode();
    std::vector<float> dts;
    node->schedule("tick", [&](float dt) { dts.push_back(dt); }, 1.f);

    frame(3.f);
    ASSERT_EQ(dts.size(), 1u);
    EXPECT_FLOAT_EQ(dts[0], 3.f);
    advance(0.5f);
    EXPECT_EQ(dts.size(), 1u) << "the timer starts again from 0, not from the overshoot";
    advance(0.5f);
    EXPECT_EQ(dts.size(), 2u);
}

TEST_F(SchedulerTest, IntervalZeroRunsEveryFrameWithThatFramesTime) {
    auto node = addNode();
    std::vector<float> dts;
    node->schedule("each", [&](float dt) { dts.push_back(dt); }, 0.f);
    frame(0.01f);
    frame(0.05f);
    EXPECT_EQ(dts, (std::vector<float>{0.01f, 0.05f}));
}

TEST_F(SchedulerTest, DelayAndRepeatCountLimitTheFirings) {
    auto node = addNode();
    std::vector<Call> repeated, once;
    int frameNo = 0;
    node->schedule("repeat", [&](float dt) { repeated.push_back({frameNo, dt}); }, 0.5f, 2, 1.f);
    node->scheduleOnce("once", [&](float dt) { once.push_back({frameNo, dt}); }, 0.25f);
    for (frameNo = 1; frameNo <= 300; ++frameNo) frame(kFrame);

    ASSERT_EQ(repeated.size(), 3u) << "the first firing and two repeats";
    EXPECT_EQ(repeated[0].frame, 60);
    EXPECT_NEAR(repeated[0].dt, 1.f, 1e-4f);
    EXPECT_EQ(repeated[1].frame, 90);
    EXPECT_EQ(repeated[2].frame, 120);
    ASSERT_EQ(once.size(), 1u);
    EXPECT_EQ(once[0].frame, 15);
    EXPECT_NEAR(once[0].dt, 0.25f, 1e-4f);
    EXPECT_FALSE(node->isScheduled("repeat"));
    EXPECT_FALSE(node->isScheduled("once"));
}

TEST_F(SchedulerTest, TimersRunInRegistrationOrderAcrossTargets) {
    auto a = addNode();
    auto b = addNode();
    std::vector<std::string> order;
    a->schedule("first", [&](float) { order.push_back("a1"); });
    b->schedule("only", [&](float) { order.push_back("b"); });
    a->schedule("second", [&](float) { order.push_back("a2"); });
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "b", "a2"}));
}

TEST_F(SchedulerTest, TimerScheduledInsideACallbackFirstRunsInTheNextFrame) {
    auto node = addNode();
    std::vector<std::string> calls;
    node->schedule("starter", [&](float) {
        calls.push_back("starter");
        node->schedule("late", [&](float dt) { calls.push_back("late " + std::to_string(dt)); });
        node->unschedule("starter");
    });
    frame(0.25f);
    EXPECT_EQ(calls, (std::vector<std::string>{"starter"}));
    frame(0.5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"starter", "late 0.500000"}));
}

TEST_F(SchedulerTest, TimerUnscheduledInsideACallbackDoesNotFireAgain) {
    auto a = addNode();
    auto b = addNode();
    int aCalls = 0, bCalls = 0;
    a->schedule("a", [&](float) {
        ++aCalls;
        b->unscheduleAllSelectors();  // b's timer comes later in this very frame
    });
    b->schedule("b", [&](float) { ++bCalls; });
    advance(0.5f);
    EXPECT_EQ(aCalls, 30);
    EXPECT_EQ(bCalls, 0);
    EXPECT_FALSE(b->isScheduled("b"));
}

TEST_F(SchedulerTest, TimerReScheduledInsideItsOwnCallbackTakesTheNewCallbackNextTime) {
    auto node = addNode();
    std::vector<std::string> calls;
    // Captures that do not fit in a std::function's inline buffer: replacing the running
    // callback in place would free them while it still runs.
    const std::string first(64, 'f');
    node->schedule("t", [&, first](float) {
        node->schedule("t", [&](float) { calls.push_back("second"); });
        calls.push_back(first.substr(0, 5));
    });
    frames(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"fffff", "second", "second"}));
}

class Ticker : public Node {
public:
    void tick(float) { ++ticks; }
    int ticks = 0;

protected:
    friend struct engine::RefFactory;
    Ticker() = default;
};

TEST_F(SchedulerTest, MemberFunctionTimersScheduleAndUnscheduleBySelector) {
    auto ticker = engine::makeRef<Ticker>();
    scene()->addChild(ticker);
    ticker->schedule(&Ticker::tick, 0.1f);
    EXPECT_TRUE(ticker->isScheduled(&Ticker::tick));
    advance(1.f);
    EXPECT_EQ(ticker->ticks, 10);
    ticker->unschedule(&Ticker::tick);
    advance(1.f);
    EXPECT_EQ(ticker->ticks, 10);
}

TEST_F(SchedulerTest, PauseAllAndResumeRestoreExactlyThePausedTargets) {
    auto pausedBefore = addNode();
    auto b = addNode();
    auto c = addNode();
    int calls[3] = {};
    pausedBefore->schedule("t", [&](float) { ++calls[0]; });
    b->schedule("t", [&](float) { ++calls[1]; });
    c->schedule("t", [&](float) { ++calls[2]; });
    scheduler().pauseTarget(pausedBefore.get());

    const std::set<engine::Ref*> paused = scheduler().pauseAllTargets();
    EXPECT_EQ(paused, (std::set<engine::Ref*>{b.get(), c.get()}));
    advance(0.5f);
    EXPECT_EQ(calls[1] + calls[2], 0);

    scheduler().resumeTargets(paused);
    advance(0.5f);
    EXPECT_EQ(calls[0], 0);
    EXPECT_EQ(calls[1], 30);
    EXPECT_EQ(calls[2], 30);
    EXPECT_TRUE(scheduler().isTargetPaused(pausedBefore.get()));
}

TEST_F(SchedulerTest, ScheduleWithoutCallbackIsRefusedAndLogged) {
    auto node = addNode();
    node->schedule("empty", nullptr);
    EXPECT_FALSE(node->isScheduled("empty"));
    EXPECT_TRUE(logContains("\"empty\" without callback"));
    frames(1);
}

}  // namespace
