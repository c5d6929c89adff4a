#include "support/EngineTestFixture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"

using engine::Director;

void EngineTestFixture::SetUp() {
    previousSink_ = engine::setLogSink([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(logMutex_);
        log_.push_back(line);
    });
    Director::resetInstance();
    Director* director = Director::getInstance();
    director->setFrameSize(800, 480);
    director->setDesignResolutionSize(800, 480, engine::ResolutionPolicy::ShowAll);
    scene_ = engine::Scene::create();
    director->runWithScene(scene_);
}

void EngineTestFixture::TearDown() {
    scene_ = nullptr;
    Director::resetInstance();
    engine::setLogSink(previousSink_);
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
