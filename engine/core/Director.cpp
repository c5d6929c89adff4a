#include "engine/core/Director.h"

#include <algorithm>

#include "engine/actions/ActionManager.h"
#include "engine/core/KeypadDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/FramePumps.h"

namespace engine {
namespace {
std::unique_ptr<Director>& instanceSlot() {
    static std::unique_ptr<Director> instance;
    return instance;
}
}  // namespace

Director* Director::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) slot.reset(new Director());
    return slot.get();
}

void Director::resetInstance() {
    auto& slot = instanceSlot();
    if (!slot) return;
    slot->purge();
    slot.reset();
}

Director::Director()
    : actionManager_(std::make_unique<ActionManager>()),
      scheduler_(std::make_unique<Scheduler>()),
      touchDispatcher_(std::make_unique<TouchDispatcher>()),
      keypadDispatcher_(std::make_unique<KeypadDispatcher>()) {
    scheduler_->setActionPass([actions = actionManager_.get()](float dt) { actions->update(dt); });
}

Director::~Director() = default;

void Director::purge() {
    nextScene_ = nullptr;
    if (runningScene_) {
        RefPtr<Scene> old = runningScene_;
        if (old->isRunning()) old->onExit();
        old->cleanup();
        old->setRunners(nullptr, nullptr);
        runningScene_ = nullptr;
    }
    touchDispatcher_->removeAllDelegates();
    scheduler_->unscheduleAll();
    actionManager_->removeAllActions();
}

void Director::runWithScene(const RefPtr<Scene>& scene) {
    if (runningScene_) {
        replaceScene(scene);
        return;
    }
    nextScene_ = scene;
    switchToPendingScene();
}

void Director::replaceScene(const RefPtr<Scene>& scene) { nextScene_ = scene; }

void Director::switchToPendingScene() {
    if (!nextScene_) return;
    RefPtr<Scene> old = std::move(runningScene_);
    runningScene_ = std::move(nextScene_);
    nextScene_ = nullptr;
    if (old) {
        old->onExit();
        old->cleanup();
        old->setRunners(nullptr, nullptr);
    }
    runningScene_->setRunners(scheduler_.get(), actionManager_.get());
    runningScene_->onEnter();
    runningScene_->onEnterTransitionDidFinish();
}

void Director::mainLoop(float dt) {
    if (ended_) return;
    if (endRequested_) {
        purge();
        ended_ = true;
        return;
    }
    if (!animating_) return;
    frameSeconds_ = dt;
    switchToPendingScene();
    // Indexed, and each hook copied before it runs: a hook may add hooks.
    for (size_t i = 0; i < frameHooks_.size(); ++i) {
        std::function<void()> hook = frameHooks_[i];
        hook();
    }
    FramePumps::instance().runAll();
    scheduler_->update(dt);
    ++totalFrames_;
    totalTime_ += static_cast<double>(dt);
    if (renderer_ && runningScene_) renderer_->renderFrame(*runningScene_);
}

// --- view and design -----------------------------------------------------------------

void Director::setFrameSize(float width, float height) { frameSize_ = {width, height}; }

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    designSize_ = {width, height};
    hasDesignSize_ = width > 0 && height > 0;
}

Size Director::getWinSize() const { return hasDesignSize_ ? designSize_ : frameSize_; }

float Director::getViewScale() const {
    if (!hasDesignSize_) return 1.f;
    return std::min(frameSize_.width / designSize_.width, frameSize_.height / designSize_.height);
}

Rect Director::getViewport() const {
    const Size design = getWinSize();
    const float scale = getViewScale();
    const float w = design.width * scale, h = design.height * scale;
    return {(frameSize_.width - w) / 2, (frameSize_.height - h) / 2, w, h};
}

Vec2 Director::convertToGL(Vec2 viewPoint) const {
    const Rect vp = getViewport();
    const float scale = getViewScale();
    return {(viewPoint.x - vp.origin.x) / scale, getWinSize().height - (viewPoint.y - vp.origin.y) / scale};
}

Vec2 Director::convertToUI(Vec2 designPoint) const {
    const Rect vp = getViewport();
    const float scale = getViewScale();
    return {designPoint.x * scale + vp.origin.x, (getWinSize().height - designPoint.y) * scale + vp.origin.y};
}

}  // namespace engine
