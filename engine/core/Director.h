#pragma once
// The process-wide director: owns the scheduler, action manager and input dispatchers,
// runs one scene, and converts between view (window pixels, y down) and design points
// (y up) with the show-all policy. `mainLoop(dt)` is the only clock; each call:
//   1. switches to a pending scene (old scene onExit + cleanup, new scene onEnter);
//   2. runs the frame hooks (the HTTP client delivers its responses here);
//   3. Scheduler::update(dt) (actions first, then timers);
//   4. draws through the attached renderer, if any.

#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/core/FrameRenderer.h"

namespace engine {

class ActionManager;
class KeypadDispatcher;
class Scene;
class Scheduler;
class TouchDispatcher;


enum class ResolutionPolicy { ShowAll };

class Director {
public:
    static Director* getInstance();
    // Drops the scene, handlers, timers and actions and restores defaults (tests, shutdown).
    static void resetInstance();

    void mainLoop(float dt);

    void runWithScene(const RefPtr<Scene>& scene);
    // Takes effect at the start of the next mainLoop.
    void replaceScene(const RefPtr<Scene>& scene);
    [[nodiscard]] Scene* getRunningScene() const { return runningScene_.get(); }
    [[nodiscard]] Scene* getNextScene() const { return nextScene_.get(); }

    // The window size in pixels, as the host reports it.
    void setFrameSize(float width, float height);
    [[nodiscard]] Size getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size once set (else the frame size).
    [[nodiscard]] Size getWinSize() const;
    [[nodiscard]] Size getVisibleSize() const { return getWinSize(); }
    [[nodiscard]] Vec2 getVisibleOrigin() const { return {}; }
    // The part of the window the design area covers, in window pixels (y down).
    [[nodiscard]] Rect getViewport() const;
    [[nodiscard]] float getViewScale() const;
    [[nodiscard]] Vec2 convertToGL(Vec2 viewPoint) const;
    [[nodiscard]] Vec2 convertToUI(Vec2 designPoint) const;

    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    [[nodiscard]] double getAnimationInterval() const { return animationInterval_; }
    // While stopped, mainLoop does nothing.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    [[nodiscard]] bool isAnimating() const { return animating_; }
    // Ends the game at the next frame: the running scene exits and is released.
    void end() { endRequested_ = true; }
    [[nodiscard]] bool isEnded() const { return ended_; }

    [[nodiscard]] Scheduler* getScheduler() const { return scheduler_.get(); }
    [[nodiscard]] ActionManager* getActionManager() const { return actionManager_.get(); }
    [[nodiscard]] TouchDispatcher* getTouchDispatcher() const { return touchDispatcher_.get(); }
    [[nodiscard]] KeypadDispatcher* getKeypadDispatcher() const { return keypadDispatcher_.get(); }

    // Non-owning; null detaches. Logic runs the same with or without a renderer.
    void setRenderer(FrameRenderer* renderer) { renderer_ = renderer; }
    [[nodiscard]] FrameRenderer* getRenderer() const { return renderer_; }
    void addFrameHook(std::function<void()> hook) { frameHooks_.push_back(std::move(hook)); }

    [[nodiscard]] unsigned long getTotalFrames() const { return totalFrames_; }
    [[nodiscard]] double getTotalTime() const { return totalTime_; }
    // The time step of the frame being run (or of the last one run).
    [[nodiscard]] float getFrameSeconds() const { return frameSeconds_; }

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;
    ~Director();

private:
    Director();
    void switchToPendingScene();
    void purge();

    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<TouchDispatcher> touchDispatcher_;
    std::unique_ptr<KeypadDispatcher> keypadDispatcher_;
    std::vector<std::function<void()>> frameHooks_;
    float frameSeconds_ = 0.f;
    RefPtr<Scene> runningScene_;
    RefPtr<Scene> nextScene_;
    FrameRenderer* renderer_ = nullptr;
    Size frameSize_{800, 480};
    Size designSize_;
    bool hasDesignSize_ = false;
    double animationInterval_ = 1.0 / 60;
    bool animating_ = true;
    bool endRequested_ = false;
    bool ended_ = false;
    unsigned long totalFrames_ = 0;
    double totalTime_ = 0;
};

}  // namespace engine
