#include "support/EngineTestFixture.h"

#include <algorithm>
#include <cmath>

#include "engine/director/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/TouchDispatcher.h"

using engine::Director;

void EngineTestFixture::SetUp() {
    previousSink_ = engine::setLogSink([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(logMutex_);
        log_.push_back(line);
    });
    Director::resetInstance();
    engine::NotificationCenter::resetInstance();
    Director* director = Director::getInstance();
    director->setFrameSize(800, 480);
    director->setDesignResolutionSize(800, 480, engine::ResolutionPolicy::ShowAll);
    scene_ = engine::Scene::create();
    director->runWithScene(scene_);
}

void EngineTestFixture::TearDown() {
    scene_ = nullptr;
    Director::resetInstance();
    engine::NotificationCenter::resetInstance();
    engine::setLogSink(previousSink_);
}

namespace {
void touch(engine::TouchPhase phase, engine::Vec2 point, int id) {
    Director::getInstance()->getTouchDispatcher()->handleTouchesInDesign(phase, {{id, point}});
}
}  // namespace

void EngineTestFixture::press(engine::Vec2 point, int id) { touch(engine::TouchPhase::Began, point, id); }
void EngineTestFixture::move(engine::Vec2 point, int id) { touch(engine::TouchPhase::Moved, point, id); }
void EngineTestFixture::release(engine::Vec2 point, int id) { touch(engine::TouchPhase::Ended, point, id); }
void EngineTestFixture::cancel(engine::Vec2 point, int id) { touch(engine::TouchPhase::Cancelled, point, id); }

void EngineTestFixture::tap(engine::Vec2 point, int id) {
    press(point, id);
    release(point, id);
}

void EngineTestFixture::drag(engine::Vec2 from, engine::Vec2 to, int steps, int id) {
    press(from, id);
    for (int i = 1; i <= steps; ++i) move(from + (to - from) * (static_cast<float>(i) / steps), id);
    release(to, id);
}

void EngineTestFixture::advance(float seconds) { frames(static_cast<int>(std::lround(seconds / kFrame))); }

void EngineTestFixture::frames(int count) {
    for (int i = 0; i < count; ++i) Director::getInstance()->mainLoop(kFrame);
}

bool EngineTestFixture::logContains(const std::string& text) const {
    std::lock_guard<std::mutex> lock(logMutex_);
    return std::any_of(log_.begin(), log_.end(),
                       [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}

std::vector<std::string> EngineTestFixture::logLines() const {
    std::lock_guard<std::mutex> lock(logMutex_);
    return log_;
}
