#include "engine/director/Director.h"

#include "engine/actions/ActionManager.h"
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
    if (slot) {
        slot->purge();
        slot.reset();
    }
    Stage::resetInstance();
}

Director::Director() = default;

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
    Stage& stage = Stage::instance();
    stage.getTouchDispatcher()->removeAllDelegates();
    stage.getScheduler()->unscheduleAll();
    stage.getActionManager()->removeAllActions();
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
    runningScene_->setRunners(getScheduler(), getActionManager());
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
    getScheduler()->update(dt);
    ++totalFrames_;
    totalTime_ += static_cast<double>(dt);
    if (FrameRenderer* renderer = getRenderer(); renderer && runningScene_) renderer->renderFrame(*runningScene_);
}

}  // namespace engine
