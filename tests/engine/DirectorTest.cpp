// The director: what a frame does and in which order, scene switching, the clock controls,
// and view/design conversion with the show-all policy.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"
#include "support/EngineTestFixture.h"

using namespace engine;

namespace {

class DirectorTest : public EngineTestFixture {
protected:
    static Director* director() { return Director::getInstance(); }
    std::vector<std::string> journal;
};

// A scene that writes its lifecycle to a journal.
class JournalScene : public Scene {
public:
    ~JournalScene() override { journal_.push_back(name_ + " freed"); }
    void onEnter() override {
        journal_.push_back(name_ + " enter");
        Scene::onEnter();
    }
    void onExit() override {
        journal_.push_back(name_ + " exit");
        Scene::onExit();
    }

private:
    std::string name_;
    std::vector<std::string>& journal_;

protected:
    friend struct engine::RefFactory;
    JournalScene(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {
        init();
    }
};

TEST_F(DirectorTest, ReplaceSceneTakesEffectAtTheStartOfTheNextFrame) {
    auto first = makeRef<JournalScene>("first", journal);
    director()->replaceScene(first);
    frames(1);
    journal.clear();

    int oldTicks = 0;
    Scene* self = first.get();
    first->schedule("leave", [&, self](float) {
        ++oldTicks;
        director()->replaceScene(makeRef<JournalScene>("second", journal));
        self->setTag(oldTicks);  // the old screen's code still runs on a live scene
    });
    first = nullptr;
    frames(1);
    EXPECT_TRUE(journal.empty()) << "nothing switches in the frame that asked";
    EXPECT_EQ(oldTicks, 1);

    frames(1);
    const auto at = [this](const std::string& line) { return std::find(journal.begin(), journal.end(), line) - journal.begin(); };
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_LT(at("first exit"), at("second enter"));
    EXPECT_LT(at("first freed"), 3) << "the old scene is released with the switch";
    EXPECT_EQ(oldTicks, 1) << "the old scene's timers stopped with its clean-up";
    frames(2);
    EXPECT_EQ(journal.size(), 3u);
}

TEST_F(DirectorTest, FrameSwitchesSceneThenRunsHooksThenActionsThenTimers) {
    auto next = makeRef<JournalScene>("next", journal);
    next->runAction(CallFunc::create([this] { journal.push_back("action"); }));
    next->schedule("timer", [this](float) { journal.push_back("timer"); }, 0.f, 0);
    director()->addFrameHook([this] { journal.push_back("hook"); });
    director()->replaceScene(next);
    next = nullptr;
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"next enter", "hook", "action", "timer"}));
}

TEST_F(DirectorTest, StoppedAnimationHoldsTheClockAndEndReleasesTheScene) {
    int ticks = 0;
    scene()->schedule("t", [&ticks](float) { ++ticks; });
    director()->stopAnimation();
    frames(5);
    EXPECT_EQ(ticks, 0);
    director()->startAnimation();
    frames(5);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(director()->getTotalFrames(), 5u);

    director()->end();
    frames(1);
    EXPECT_TRUE(director()->isEnded());
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_FALSE(scene()->isRunning());
    frames(5);
    EXPECT_EQ(ticks, 5);
}

TEST_F(DirectorTest, ViewAndDesignConversionWithShowAll) {
    struct Case {
        float frameW, frameH;
        float scale;
        Rect viewport;             // window pixels, y down
        Vec2 viewTopLeftOfDesign;  // where design (0, 480) lies in the window
        Vec2 viewCentre;           // where design (400, 240) lies
    };
    const Case cases[] = {
        {800, 480, 1.f, {0, 0, 800, 480}, {0, 0}, {400, 240}},
        {1280, 720, 1.5f, {40, 0, 1200, 720}, {40, 0}, {640, 360}},      // borders left and right
        {1000, 480, 1.f, {100, 0, 800, 480}, {100, 0}, {500, 240}},
        {800, 600, 1.f, {0, 60, 800, 480}, {0, 60}, {400, 300}},         // borders above and below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameW << " x " << c.frameH);
        director()->setFrameSize(c.frameW, c.frameH);
        EXPECT_EQ(director()->getWinSize(), Size(800, 480));
        EXPECT_FLOAT_EQ(director()->getViewScale(), c.scale);
        EXPECT_EQ(director()->getViewport(), c.viewport);
        EXPECT_EQ(director()->convertToGL(c.viewTopLeftOfDesign), Vec2(0, 480));
        EXPECT_EQ(director()->convertToGL(c.viewCentre), Vec2(400, 240));
        EXPECT_EQ(director()->convertToUI({0, 480}), c.viewTopLeftOfDesign);
        EXPECT_EQ(director()->convertToUI({800, 0}),
                  Vec2(c.viewport.getMaxX(), c.viewport.getMaxY()));
    }
}

}  // namespace
