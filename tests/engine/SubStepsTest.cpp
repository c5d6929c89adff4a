// The director's sub-steps: whatever the frame rate, the game runs the same fixed sub-steps,
// and a touch queued with its own time is handled just before the first sub-step that starts
// at or after that time, so the same touch times meet the same game state at 30, 60 and 144
// frames a second. Without sub-steps a queued touch is handled at once, as always.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <map>
#include <vector>

#include "InputTestFixture.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/ScaleActions.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/Node.h"
#include "engine/core/TouchDelegate.h"

namespace {

constexpr double kStep = 1.0 / 512;

// Claims every touch and notes the director's step count and time when each begins.
class StepRecorder : public engine::Ref, public engine::TargetedTouchDelegate {
public:
    engine::Ref* touchOwner() override { return this; }
    bool onTouchBegan(engine::Touch*) override {
        const engine::Director* director = engine::Director::getInstance();
        seen.push_back({director->getTotalFrames(), director->getTotalTime(), director->getTouchTime()});
        return true;
    }
    struct Seen {
        unsigned long steps;
        double time;
        double touchTime;
    };
    std::vector<Seen> seen;
};

class SubStepsTest : public inputtest::InputTest {
protected:
    // Runs `seconds` of frames of 1/`fps` s with touches at `times`, each queued in the frame
    // that ends after it (as a host does), and returns what the recorder saw.
    std::vector<StepRecorder::Seen> run(int fps, const std::vector<double>& times, double seconds = 1.0) {
        engine::Director::resetInstance();
        director()->setSubStepSeconds(kStep);
        engine::RefPtr<StepRecorder> recorder = engine::makeRef<StepRecorder>();
        touches()->addTargetedDelegate(recorder.get(), 0, true);
        const double frame = 1.0 / fps;
        size_t next = 0;
        for (int n = 0; n * frame < seconds; ++n) {
            const double end = (n + 1) * frame;
            for (; next < times.size() && times[next] <= end; ++next) {
                director()->queueTouches(engine::TouchPhase::Began, {{static_cast<int>(next), {1, 1}}}, end - times[next], true);
                director()->queueTouches(engine::TouchPhase::Ended, {{static_cast<int>(next), {1, 1}}}, end - times[next], true);
            }
            director()->mainLoop(static_cast<float>(frame));
        }
        touches()->removeDelegate(recorder.get());
        return recorder->seen;
    }
};

TEST_F(SubStepsTest, TheSameTouchTimesMeetTheSameStepAtEveryFrameRate) {
    const std::vector<double> times = {0.0101, 0.0203, 0.2, 0.33333, 0.5007, 0.9};
    std::map<int, std::vector<StepRecorder::Seen>> byRate;
    for (int fps : {30, 60, 144}) byRate[fps] = run(fps, times);
    for (const auto& [fps, seen] : byRate) {
        SCOPED_TRACE(fps);
        ASSERT_EQ(seen.size(), times.size());
        for (size_t i = 0; i < times.size(); ++i) {
            EXPECT_EQ(seen[i].steps, byRate[60][i].steps) << "touch " << i;
            // Handled before the sub-step that starts at or after it: at most a sub-step late.
            EXPECT_GE(seen[i].time + 1e-9, times[i]);
            EXPECT_LT(seen[i].time, times[i] + kStep);
            EXPECT_NEAR(seen[i].touchTime, times[i], 1e-6) << "the touch keeps its own time";
        }
    }
}

TEST_F(SubStepsTest, FramesRunWholeSubStepsAndCarryTheRest) {
    struct Case {
        double frame;
        int frames;
        unsigned long steps;
    };
    // 1/60 s is 8.53 sub-steps: 8 or 9 a frame, 512 in a second; a 3 s frame is 1536 at once.
    const Case cases[] = {{1.0 / 60, 60, 511}, {1.0 / 144, 144, 511}, {3.0, 1, 1536}, {0.001, 1, 0}};
    for (const Case& c : cases) {
        engine::Director::resetInstance();
        director()->setSubStepSeconds(kStep);
        for (int i = 0; i < c.frames; ++i) director()->mainLoop(static_cast<float>(c.frame));
        EXPECT_NEAR(static_cast<double>(director()->getTotalFrames()), static_cast<double>(c.steps), 1.0) << c.frame;
        EXPECT_NEAR(director()->getTotalTime(), static_cast<double>(director()->getTotalFrames()) * kStep, 1e-9);
    }
}

// Merged sub-steps end on every event: each timer fires, each callback runs and each scale is
// reached at the sub-step and with the time it has when every sub-step runs on its own, and a
// frame in which nothing falls due is one update. Timers that run alone fire inside merged
// updates, each at its own sub-step and with its own dt, in the order stepping one by one
// fires them; any other timer still ends an update.
TEST_F(SubStepsTest, MergedSubStepsMeetEveryEventAtItsOwnSubStep) {
    struct Seen {
        std::string what;
        unsigned long step;
        float dt;
        float value;  // the node's scale, or what timers that run alone count
        bool operator==(const Seen& o) const { return what == o.what && step == o.step && dt == o.dt && value == o.value; }
    };
    struct Case {
        const char* name;
        // Schedules the timers and actions on `node`, noting what happens in `seen`.
        std::function<void(engine::Node&, std::vector<Seen>&)> start;
        unsigned long mostUpdates;  // in the 60 frames merged; 0: every sub-step runs on its own
    };
    const auto note = [](std::vector<Seen>& seen, engine::Node& node, const char* what, float dt) {
        // The sub-step the running update brings the game to.
        seen.push_back({what, director()->getTotalFrames() + director()->getFrameSubSteps(), dt, node.getScaleX()});
    };
    // A timer that runs alone knows its sub-step only from its own time: the sum of its dts.
    struct AloneCount {
        double total = 0;   // shared by the timers of a case, as the health bar's two steps share its ratio
        std::map<std::string, double> timeOf;
    };
    const auto noteAlone = [](std::vector<Seen>& seen, AloneCount& count, const std::string& what, float dt, double add) {
        count.total += add;
        const double time = count.timeOf[what] += static_cast<double>(dt);
        seen.push_back({what, static_cast<unsigned long>(std::lround(time / kStep)), dt, static_cast<float>(count.total)});
    };
    const Case cases[] = {
        {"an interval timer and a delayed one",
         [&](engine::Node& node, std::vector<Seen>& seen) {
             node.schedule("every", [&, n = &node](float dt) { note(seen, *n, "every", dt); }, 0.1f);
             node.schedule("later", [&, n = &node](float dt) { note(seen, *n, "later", dt); }, 0.07f, 3, 0.33f);
         },
         200},
        {"a sequence of scales and callbacks",
         [&](engine::Node& node, std::vector<Seen>& seen) {
             using namespace engine;
             node.runAction(Sequence::create({DelayTime::create(0.21f), ScaleTo::create(0.3f, 2.f),
                                              CallFunc::create([&, n = &node] { note(seen, *n, "grown", 0); }),
                                              ScaleTo::create(0.013f, 0.5f),
                                              CallFunc::create([&, n = &node] { note(seen, *n, "shrunk", 0); })}));
             node.schedule("look", [&, n = &node](float dt) { note(seen, *n, "look", dt); }, 0.25f);
         },
         200},
        {"an every-frame timer with a wake-up",
         [&](engine::Node& node, std::vector<Seen>& seen) {
             auto total = std::make_shared<double>(0);
             node.schedule("loop", [&, total, n = &node](float dt) {
                 const double before = *total;
                 *total += static_cast<double>(dt);
                 if (before < 0.4 && *total >= 0.4) note(seen, *n, "loop", static_cast<float>(*total));
             });
             director()->getScheduler()->setWakeUp(&node, "loop", [total] {
                 return *total < 0.4 ? 0.4 - *total : std::numeric_limits<double>::infinity();
             });
         },
         200},
        {"an every-frame timer without one",
         [&](engine::Node& node, std::vector<Seen>& seen) {
             node.schedule("each", [&, n = &node](float dt) { note(seen, *n, "each", dt); });
         },
         0},
        {"timers that run alone beside a scale and a timer that reads it",
         [&](engine::Node& node, std::vector<Seen>& seen) {
             auto count = std::make_shared<AloneCount>();
             engine::Scheduler* scheduler = director()->getScheduler();
             // Up every 1/60 s until it has fired 20 times, then it unschedules itself.
             node.schedule("up", [&, count, ups = std::make_shared<int>(0), n = &node](float dt) {
                 noteAlone(seen, *count, "up", dt, 1);
                 if (++*ups == 20) n->unschedule("up");
             }, 1.f / 60);
             // Down every 0.07 s after 0.05 s, four times; and a 0.1 s count, as a note's.
             node.schedule("down", [&, count](float dt) { noteAlone(seen, *count, "down", dt, -0.5); }, 0.07f, 3, 0.05f);
             node.schedule("count", [&, count](float dt) { noteAlone(seen, *count, "count", dt, 0); }, 0.1f);
             for (const char* key : {"up", "down", "count"}) scheduler->setRunsAlone(&node, key);
             node.runAction(engine::ScaleTo::create(0.7f, 3.f));
             node.schedule("look", [&, n = &node](float dt) { note(seen, *n, "look", dt); }, 0.25f);
         },
         // One a frame, the scale's end and the four firings of "look".
         60 + 1 + 4},
        {"an every-frame timer declared to run alone, which it cannot",
         [&](engine::Node& node, std::vector<Seen>& seen) {
             node.schedule("each", [&, n = &node](float dt) { note(seen, *n, "each", dt); });
             director()->getScheduler()->setRunsAlone(&node, "each");
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<bool, std::vector<Seen>> byMerging;
        std::map<bool, unsigned long> updates, steps;
        for (const bool merging : {false, true}) {
            engine::Director::resetInstance();
            director()->setSubStepSeconds(kStep);
            director()->setSubStepMerging(merging);
            engine::RefPtr<engine::Node> node = engine::Node::create();
            node->setRunners(director()->getScheduler(), director()->getActionManager());
            node->onEnter();
            c.start(*node, byMerging[merging]);
            for (int frame = 0; frame < 60; ++frame) director()->mainLoop(1.f / 60);
            updates[merging] = director()->getTotalUpdates();
            steps[merging] = director()->getTotalFrames();
            node->onExit();
            node->cleanup();
        }
        ASSERT_FALSE(byMerging[false].empty());
        ASSERT_EQ(byMerging[true].size(), byMerging[false].size());
        for (size_t i = 0; i < byMerging[false].size(); ++i) {
            const Seen& plain = byMerging[false][i];
            const Seen& merged = byMerging[true][i];
            EXPECT_TRUE(merged == plain) << i << ": " << plain.what << " at step " << plain.step << " dt " << plain.dt
                                         << " value " << plain.value << "; merged: " << merged.what << " at step "
                                         << merged.step << " dt " << merged.dt << " value " << merged.value;
        }
        EXPECT_EQ(steps[true], steps[false]) << "every sub-step is counted";
        EXPECT_EQ(updates[false], steps[false]);
        if (c.mostUpdates > 0) EXPECT_LE(updates[true], c.mostUpdates);
        else EXPECT_EQ(updates[true], steps[false]);
    }
}

TEST_F(SubStepsTest, WithoutSubStepsAQueuedTouchIsHandledAtOnce) {
    engine::RefPtr<StepRecorder> recorder = engine::makeRef<StepRecorder>();
    touches()->addTargetedDelegate(recorder.get(), 0, true);
    director()->mainLoop(1.f / 60);
    director()->queueTouches(engine::TouchPhase::Began, {{1, {1, 1}}}, 0.005, true);
    ASSERT_EQ(recorder->seen.size(), 1u);
    EXPECT_EQ(recorder->seen[0].steps, 1u);
    touches()->removeDelegate(recorder.get());
}

}  // namespace
