#include "engine/director/Director.h"

#include <algorithm>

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
    clock_ += static_cast<double>(dt);
    if (!subSteps_.on()) {
        beginUpdate(dt, clock_, 1);
        prepareUpdate();
        runUpdate();
    } else {
        runSubSteps(dt);
    }
    if (FrameRenderer* renderer = getRenderer(); renderer && runningScene_) renderer->renderFrame(*runningScene_);
}

void Director::runSubSteps(float dt) {
    subSteps_.beginFrame(static_cast<double>(dt));
    while (subSteps_.stepDue() && !endRequested_) {
        while (auto touch = subSteps_.takeDueTouch()) {
            touchLead_ = std::max(0.0, subSteps_.stepClock() - touch->time);
            dispatch(*touch);
            touchLead_ = 0;
        }
        prepareUpdate();
        // Asked after the touches and the hooks, so whatever they started counts.
        const int64_t steps = subSteps_.stepsToRun(subSteps_.merges() ? getScheduler()->secondsToNextEvent() : 0.0);
        const double seconds = static_cast<double>(steps) * subSteps_.stepSeconds();
        beginUpdate(static_cast<float>(seconds), subSteps_.stepClock() + seconds, static_cast<unsigned long>(steps));
        runUpdate();
        subSteps_.stepsDone(steps);
    }
}

void Director::prepareUpdate() {
    switchToPendingScene();
    // Indexed, and each hook copied before it runs: a hook may add hooks.
    for (size_t i = 0; i < frameHooks_.size(); ++i) {
        std::function<void()> hook = frameHooks_[i];
        hook();
    }
    FramePumps::instance().runAll();
}

void Director::beginUpdate(float dt, double logicClock, unsigned long steps) {
    frameSeconds_ = dt;
    frameSubSteps_ = steps;
    logicClock_ = logicClock;
}

void Director::runUpdate() {
    getScheduler()->update(frameSeconds_, frameSubSteps_);
    totalFrames_ += frameSubSteps_;
    ++totalUpdates_;
    totalTime_ += static_cast<double>(frameSeconds_);
}

void Director::queueTouches(TouchPhase phase, const std::vector<TouchPoint>& points, double secondsAgo, bool inDesign) {
    TimedTouch touch{phase, points, inDesign, secondsAgo, 0};
    if (subSteps_.on()) subSteps_.queue(std::move(touch));
    else dispatch(touch);
}

void Director::dispatch(const TimedTouch& touch) {
    if (touch.inDesign) getTouchDispatcher()->handleTouchesInDesign(touch.phase, touch.points);
    else getTouchDispatcher()->handleTouches(touch.phase, touch.points);
}

}  // namespace engine
