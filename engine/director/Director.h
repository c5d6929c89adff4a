#pragma once
// The process-wide director: runs one scene on the Stage (the scheduler, action manager,
// input dispatchers, renderer and view, which the getters below reach) and hands the scene
// the stage's scheduler and action manager. `mainLoop(dt)` is the only clock; each call:
//   1. switches to a pending scene (old scene onExit + cleanup, new scene onEnter);
//   2. runs the frame hooks (the HTTP client delivers its responses here);
//   3. Scheduler::update(dt) (actions first, then timers);
//   4. draws through the attached renderer, if any.
// With sub-steps on (setSubStepSeconds), steps 1 to 3 run for the sub-steps of the fixed grid
// that fit in the frame (SubSteps), each touch queued with its own time (queueTouches) is
// dispatched just before the first sub-step at or after that time, and step 4 runs once.
// Sub-steps in which nothing falls due are merged into one update: each update runs up to the
// sub-step that holds the next event the scheduler knows of (a timer's firing, an action's
// event, an every-frame timer's wake-up: Scheduler::secondsToNextEvent), the next touch or
// the frame's end. Timers that run alone (Scheduler::setRunsAlone) do not end an update: it
// fires them at their own sub-steps before its action pass. On the 1/512 s grid that gives
// exactly the game of stepping each sub-step (docs/engine.md); a frame in which nothing else
// falls due costs one update.

#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/core/FrameRenderer.h"
#include "engine/core/Stage.h"
#include "engine/director/SubSteps.h"

namespace engine {

class Scene;

class Director {
public:
    static Director* getInstance();
    // Drops the scene, handlers, timers and actions and restores defaults, the stage's too
    // (tests, shutdown).
    static void resetInstance();

    void mainLoop(float dt);

    // Sub-steps of `seconds` (0: off, the default: one update a frame with the frame's dt).
    void setSubStepSeconds(double seconds) { subSteps_.setStepSeconds(seconds); }
    [[nodiscard]] double getSubStepSeconds() const { return subSteps_.stepSeconds(); }
    // Merging sub-steps in which nothing falls due (on by default; off: every sub-step runs
    // an update of its own, which gives the same game at about 8 times the cost at 60 Hz).
    void setSubStepMerging(bool on) { subSteps_.setMerging(on); }
    // A touch batch that happened `secondsAgo` before the end of the next frame. With
    // sub-steps on it waits for its sub-step; otherwise it is dispatched at once.
    void queueTouches(TouchPhase phase, const std::vector<TouchPoint>& points, double secondsAgo, bool inDesign = false);
    // The sum of every frame step passed to mainLoop (sub-steps or not).
    [[nodiscard]] double getClock() const { return clock_; }
    // The time on getClock's scale that the update being run brings the game to (after the
    // frame, the last one run): with sub-steps the end of the sub-step, else the frame's end.
    [[nodiscard]] double getLogicClock() const { return logicClock_; }
    // When the touch batch being dispatched happened, on the scale of getTotalTime (the steps
    // run): a timed touch up to a sub-step before the step about to run; any other, now.
    [[nodiscard]] double getTouchTime() const { return totalTime_ - touchLead_; }

    void runWithScene(const RefPtr<Scene>& scene);
    // Takes effect at the start of the next mainLoop.
    void replaceScene(const RefPtr<Scene>& scene);
    [[nodiscard]] Scene* getRunningScene() const { return runningScene_.get(); }
    [[nodiscard]] Scene* getNextScene() const { return nextScene_.get(); }

    // The stage's view (Stage): window size, design size and the mapping between them.
    void setFrameSize(float width, float height) { Stage::instance().setFrameSize(width, height); }
    [[nodiscard]] Size getFrameSize() const { return Stage::instance().getFrameSize(); }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
        Stage::instance().setDesignResolutionSize(width, height, policy);
    }
    [[nodiscard]] Size getWinSize() const { return Stage::instance().getWinSize(); }
    [[nodiscard]] Size getVisibleSize() const { return getWinSize(); }
    [[nodiscard]] Vec2 getVisibleOrigin() const { return {}; }
    [[nodiscard]] Rect getViewport() const { return Stage::instance().getViewport(); }
    [[nodiscard]] float getViewScale() const { return Stage::instance().getViewScale(); }
    [[nodiscard]] Vec2 convertToGL(Vec2 viewPoint) const { return Stage::instance().convertToGL(viewPoint); }
    [[nodiscard]] Vec2 convertToUI(Vec2 designPoint) const { return Stage::instance().convertToUI(designPoint); }

    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    [[nodiscard]] double getAnimationInterval() const { return animationInterval_; }
    // While stopped, mainLoop does nothing.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    [[nodiscard]] bool isAnimating() const { return animating_; }
    // Ends the game at the next frame: the running scene exits and is released.
    void end() { endRequested_ = true; }
    [[nodiscard]] bool isEnded() const { return ended_; }

    [[nodiscard]] Scheduler* getScheduler() const { return Stage::instance().getScheduler(); }
    [[nodiscard]] ActionManager* getActionManager() const { return Stage::instance().getActionManager(); }
    [[nodiscard]] TouchDispatcher* getTouchDispatcher() const { return Stage::instance().getTouchDispatcher(); }
    [[nodiscard]] KeypadDispatcher* getKeypadDispatcher() const { return Stage::instance().getKeypadDispatcher(); }

    // Non-owning; null detaches. Logic runs the same with or without a renderer.
    void setRenderer(FrameRenderer* renderer) { Stage::instance().setRenderer(renderer); }
    [[nodiscard]] FrameRenderer* getRenderer() const { return Stage::instance().getRenderer(); }
    void addFrameHook(std::function<void()> hook) { frameHooks_.push_back(std::move(hook)); }

    // The updates run, each sub-step counted (a merged update counts every sub-step it covers).
    [[nodiscard]] unsigned long getTotalFrames() const { return totalFrames_; }
    // The scheduler updates run: a merged update is one.
    [[nodiscard]] unsigned long getTotalUpdates() const { return totalUpdates_; }
    [[nodiscard]] double getTotalTime() const { return totalTime_; }
    // The time step of the frame being run (or of the last one run).
    [[nodiscard]] float getFrameSeconds() const { return frameSeconds_; }
    // The sub-steps that update covers (1 without sub-steps; more when they were merged).
    [[nodiscard]] unsigned long getFrameSubSteps() const { return frameSubSteps_; }

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;
    ~Director();

private:
    Director();
    void switchToPendingScene();
    void runSubSteps(float dt);
    // The coming update: `dt` its time step, bringing the game to `logicClock`, covering
    // `steps` sub-steps (1 without sub-steps).
    void beginUpdate(float dt, double logicClock, unsigned long steps);
    // Steps 1 and 2 of an update.
    void prepareUpdate();
    // Step 3, as beginUpdate set it.
    void runUpdate();
    void dispatch(const TimedTouch& touch);
    void purge();

    std::vector<std::function<void()>> frameHooks_;
    float frameSeconds_ = 0.f;
    unsigned long frameSubSteps_ = 1;
    RefPtr<Scene> runningScene_;
    RefPtr<Scene> nextScene_;
    double animationInterval_ = 1.0 / 60;
    bool animating_ = true;
    bool endRequested_ = false;
    bool ended_ = false;
    unsigned long totalFrames_ = 0;
    unsigned long totalUpdates_ = 0;
    double totalTime_ = 0;
    double clock_ = 0;
    double logicClock_ = 0;
    double touchLead_ = 0;  // how long before the coming sub-step the touch dispatched happened
    SubSteps subSteps_;
};

}  // namespace engine
