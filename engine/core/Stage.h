#pragma once
// What the scene's nodes reach beyond their own tree, below the Director that runs scenes:
// the scheduler and action manager (each frame runs actions, then timers), the touch and
// keypad dispatchers, the renderer frames are drawn through (non-owning), and the view: the
// window size, the design size and the show-all mapping between view (window pixels, y
// down) and design points (y up). One per process, made on first use; the Director resets it
// with itself.

#include <memory>

#include "engine/base/Geometry.h"
#include "engine/core/FrameRenderer.h"

namespace engine {

class ActionManager;
class KeypadDispatcher;
class Scheduler;
class TouchDispatcher;

enum class ResolutionPolicy { ShowAll };

class Stage {
public:
    static Stage& instance();
    // Fresh scheduler, action manager and dispatchers, no renderer, the default view.
    static void resetInstance();

    [[nodiscard]] Scheduler* getScheduler() const { return scheduler_.get(); }
    [[nodiscard]] ActionManager* getActionManager() const { return actionManager_.get(); }
    [[nodiscard]] TouchDispatcher* getTouchDispatcher() const { return touchDispatcher_.get(); }
    [[nodiscard]] KeypadDispatcher* getKeypadDispatcher() const { return keypadDispatcher_.get(); }

    // Non-owning; null detaches. Logic runs the same with or without a renderer.
    void setRenderer(FrameRenderer* renderer) { renderer_ = renderer; }
    [[nodiscard]] FrameRenderer* getRenderer() const { return renderer_; }

    // The window size in pixels, as the host reports it.
    void setFrameSize(float width, float height) { frameSize_ = {width, height}; }
    [[nodiscard]] Size getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size once set (else the frame size).
    [[nodiscard]] Size getWinSize() const { return hasDesignSize_ ? designSize_ : frameSize_; }
    // The part of the window the design area covers, in window pixels (y down).
    [[nodiscard]] Rect getViewport() const;
    [[nodiscard]] float getViewScale() const;
    [[nodiscard]] Vec2 convertToGL(Vec2 viewPoint) const;
    [[nodiscard]] Vec2 convertToUI(Vec2 designPoint) const;

    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    ~Stage();

private:
    Stage();

    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<TouchDispatcher> touchDispatcher_;
    std::unique_ptr<KeypadDispatcher> keypadDispatcher_;
    FrameRenderer* renderer_ = nullptr;
    Size frameSize_{800, 480};
    Size designSize_;
    bool hasDesignSize_ = false;
};

}  // namespace engine
