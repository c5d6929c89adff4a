/*
 * Sets up the shared director for drawing without a window, then advances it by fixed steps. A tap
 * only delivers input; its visible effect needs frames, and save runs one before reading the
 * renderer.
 */
#include "ShotStage.h"

#include <cstdio>
#include <utility>

#include "app/GameScreens.h"
#include "engine/backends/ImageCodecs.h"
#include "engine/backends/TtfTextRasteriser.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/director/Director.h"
#include "engine/platform/AudioEngine.h"
#include "ground/GameApp.h"
#include "ground/ScreenMetrics.h"

ShotStage::ShotStage(std::string outDir) : outDir_(std::move(outDir)) {
    engine::installImageCodecs();
    engine::installTtfText();
    engine::AudioEngine::instance().useNullBackend();
    engine::Director* director = engine::Director::getInstance();
    // Frame and design sizes are equal, so a design unit is one pixel. They are set before the
    // screen metrics are updated.
    director->setFrameSize(800, 480);
    director->setDesignResolutionSize(800, 480, engine::ResolutionPolicy::ShowAll);
    renderer_ = engine::Renderer::createSoftware(800, 480);
    if (!renderer_) return;
    director->setRenderer(renderer_.get());
    updateScreenMetrics();
    GameApp::useScreens(GameScreens::table());
}

ShotStage::~ShotStage() {
    // The director was given a plain pointer to renderer_, so it is detached before that member is
    // destroyed.
    engine::Director::getInstance()->setRenderer(nullptr);
    engine::Director::resetInstance();
}

void ShotStage::frames(int count) {
    // Game time follows the frame count, not the clock: 30 frames are half a second.
    for (int i = 0; i < count; ++i) engine::Director::getInstance()->mainLoop(kFrame);
}

void ShotStage::tap(engine::Vec2 at) {
    auto* touches = engine::Director::getInstance()->getTouchDispatcher();
    // Both phases carry touch id 0, which makes them one touch, and no frame runs between them.
    touches->handleTouchesInDesign(engine::TouchPhase::Began, {{0, at}});
    touches->handleTouchesInDesign(engine::TouchPhase::Ended, {{0, at}});
}

bool ShotStage::save(const char* name) {
    frames(1);
    const std::string path = outDir_ + "/" + name;
    if (!renderer_ || !renderer_->saveScreenshot(path)) return false;
    std::printf("saved %s\n", path.c_str());
    return true;
}
