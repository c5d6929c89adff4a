#pragma once
// Boots the director at 800 × 480 with a running scene and injects touches in design
// points; shared by the touch, layer, menu and keypad suites.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/KeypadDispatcher.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/nodes/Scene.h"

namespace inputtest {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::resetInstance();
        director()->setFrameSize(800, 480);
        director()->setDesignResolutionSize(800, 480, engine::ResolutionPolicy::ShowAll);
        scene_ = engine::Scene::create();
        director()->runWithScene(scene_);
    }
    void TearDown() override {
        scene_ = nullptr;
        engine::Director::resetInstance();
        engine::NotificationCenter::resetInstance();
    }

    static engine::Director* director() { return engine::Director::getInstance(); }
    static engine::TouchDispatcher* touches() { return director()->getTouchDispatcher(); }
    static engine::KeypadDispatcher* keypad() { return director()->getKeypadDispatcher(); }
    engine::Scene* scene() const { return scene_.get(); }

    static void press(float x, float y, int id = 0) { send(engine::TouchPhase::Began, x, y, id); }
    static void drag(float x, float y, int id = 0) { send(engine::TouchPhase::Moved, x, y, id); }
    static void release(float x, float y, int id = 0) { send(engine::TouchPhase::Ended, x, y, id); }
    static void cancel(float x, float y, int id = 0) { send(engine::TouchPhase::Cancelled, x, y, id); }
    static void tap(float x, float y, int id = 0) { press(x, y, id); release(x, y, id); }

private:
    static void send(engine::TouchPhase phase, float x, float y, int id) {
        touches()->handleTouchesInDesign(phase, {{id, {x, y}}});
    }
    engine::RefPtr<engine::Scene> scene_;
};

// Appends "name:event" lines to a shared journal, so tests can check who saw what in which order.
struct Journal {
    std::vector<std::string> lines;
    void add(const std::string& who, const std::string& what) { lines.push_back(who + ":" + what); }
    [[nodiscard]] size_t count(const std::string& line) const {
        size_t n = 0;
        for (const auto& l : lines) n += (l == line);
        return n;
    }
};

}  // namespace inputtest
