#include "engine/nodes/Layer.h"

#include "engine/core/Stage.h"
#include "engine/core/KeypadDispatcher.h"
#include "engine/core/TouchDispatcher.h"

namespace engine {
namespace {
TouchDispatcher& touchDispatcher() { return *Stage::instance().getTouchDispatcher(); }
KeypadDispatcher& keypadDispatcher() { return *Stage::instance().getKeypadDispatcher(); }
}  // namespace

RefPtr<Layer> Layer::create() {
    auto layer = makeRef<Layer>();
    return layer->init() ? layer : nullptr;
}

bool Layer::init() {
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorPointForPosition(true);
    setContentSize(Stage::instance().getWinSize());
    return true;
}

// --- touches -------------------------------------------------------------------------

void Layer::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    if (!isRunning()) return;
    if (enabled) registerWithTouchDispatcher();
    else unregisterFromTouchDispatcher();
}

void Layer::setTouchMode(TouchMode mode) {
    if (touchMode_ == mode) return;
    touchMode_ = mode;
    refreshTouchRegistration();
}

void Layer::setTouchPriority(int priority) {
    if (touchPriority_ == priority) return;
    touchPriority_ = priority;
    refreshTouchRegistration();
}

void Layer::setSwallowsTouches(bool swallows) {
    if (swallowsTouches_ == swallows) return;
    swallowsTouches_ = swallows;
    refreshTouchRegistration();
}

void Layer::registerWithTouchDispatcher() {
    if (touchMode_ == TouchMode::OneByOne) touchDispatcher().addTargetedDelegate(this, touchPriority_, swallowsTouches_);
    else touchDispatcher().addStandardDelegate(this, 0);
}

void Layer::unregisterFromTouchDispatcher() {
    touchDispatcher().removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    touchDispatcher().removeDelegate(static_cast<StandardTouchDelegate*>(this));
}

void Layer::refreshTouchRegistration() {
    if (!touchEnabled_ || !isRunning()) return;
    unregisterFromTouchDispatcher();
    registerWithTouchDispatcher();
}

// --- keypad --------------------------------------------------------------------------

void Layer::setKeypadEnabled(bool enabled) {
    if (keypadEnabled_ == enabled) return;
    keypadEnabled_ = enabled;
    if (!isRunning()) return;
    if (enabled) keypadDispatcher().addDelegate(this);
    else keypadDispatcher().removeDelegate(this);
}

// --- lifecycle -----------------------------------------------------------------------

void Layer::onEnter() {
    if (touchEnabled_) registerWithTouchDispatcher();
    if (keypadEnabled_) keypadDispatcher().addDelegate(this);
    Node::onEnter();
}

void Layer::onExit() {
    if (touchEnabled_) unregisterFromTouchDispatcher();
    if (keypadEnabled_) keypadDispatcher().removeDelegate(this);
    Node::onExit();
}

}  // namespace engine
