#include "engine/core/Stage.h"

#include <algorithm>

#include "engine/actions/ActionManager.h"
#include "engine/core/KeypadDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TouchDispatcher.h"

namespace engine {
namespace {

std::unique_ptr<Stage>& instanceSlot() {
    static std::unique_ptr<Stage> instance;
    return instance;
}

}  // namespace

Stage& Stage::instance() {
    auto& slot = instanceSlot();
    if (!slot) slot.reset(new Stage());
    return *slot;
}

void Stage::resetInstance() { instanceSlot().reset(); }

Stage::Stage()
    : actionManager_(std::make_unique<ActionManager>()),
      scheduler_(std::make_unique<Scheduler>()),
      touchDispatcher_(std::make_unique<TouchDispatcher>()),
      keypadDispatcher_(std::make_unique<KeypadDispatcher>()) {
    ActionManager* actions = actionManager_.get();
    scheduler_->setActionPass([actions](float dt) { actions->update(dt); },
                              [actions] { return actions->secondsToNextEvent(); });
}

Stage::~Stage() = default;

void Stage::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    designSize_ = {width, height};
    hasDesignSize_ = width > 0 && height > 0;
}

float Stage::getViewScale() const {
    if (!hasDesignSize_) return 1.f;
    return std::min(frameSize_.width / designSize_.width, frameSize_.height / designSize_.height);
}

Rect Stage::getViewport() const {
    const Size design = getWinSize();
    const float scale = getViewScale();
    const float w = design.width * scale, h = design.height * scale;
    return {(frameSize_.width - w) / 2, (frameSize_.height - h) / 2, w, h};
}

Vec2 Stage::convertToGL(Vec2 viewPoint) const {
    const Rect vp = getViewport();
    const float scale = getViewScale();
    return {(viewPoint.x - vp.origin.x) / scale, getWinSize().height - (viewPoint.y - vp.origin.y) / scale};
}

Vec2 Stage::convertToUI(Vec2 designPoint) const {
    const Rect vp = getViewport();
    const float scale = getViewScale();
    return {designPoint.x * scale + vp.origin.x, (getWinSize().height - designPoint.y) * scale + vp.origin.y};
}

}  // namespace engine
