#include "notes/KeyBubble.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/ScaleActions.h"
#include "engine/actions/Sequence.h"
#include "engine/director/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "notes/NoteHost.h"
#include "notes/NotePictures.h"

namespace {

constexpr float kCircleSeconds = 1.f;
constexpr float kCircleShrinkFactor = 0.5f;
constexpr float kMissShownSeconds = 1.f;

}  // namespace

engine::RefPtr<KeyBubble> KeyBubble::create(int id, int colour, int bubbleKind) {
    auto note = engine::makeRef<KeyBubble>(id, colour, bubbleKind);
    return note->init() ? note : nullptr;
}

KeyBubble::KeyBubble(int id, int colour, int bubbleKind) : BubbleBase(id), colour_(colour), bubbleKind_(bubbleKind) {}

bool KeyBubble::init() {
    if (!BubbleBase::init()) return false;
    auto look = BubbleLook::create(colour_, bubbleKind_, kNumber);
    circle_ = engine::Sprite::create(NOTE_CIRCLE_PICTURE);
    if (!look || !circle_) return false;
    look_ = *look;
    circle_->setScale(kNotePictureScale);
    addChild(circle_, 0);
    addChild(look_.bubble, 0);
    addChild(look_.ball, 0);
    startCircleScaleAnimation();
    startScaleTimer();
    return true;
}

void KeyBubble::onEnter() {
    BubbleBase::onEnter();
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, 0, true);
}

void KeyBubble::onExit() {
    engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    BubbleBase::onExit();
}

bool KeyBubble::containsTouchLocation(const engine::Touch* touch) const {
    return touch && getRect().containsPoint(touch->getLocation());
}

engine::Rect KeyBubble::getRect() const { return look_.rectAt(getPosition()); }

bool KeyBubble::touchDetect(const engine::Touch* touch) {
    if (!active_ || !containsTouchLocation(touch)) return false;
    judgeTouch(host());
    stopAllActions();
    startExplodeAnimation();
    active_ = false;
    look_.removeNumber();
    removeChild(circle_.get(), true);
    removeChild(look_.bubble.get(), true);
    return true;
}

void KeyBubble::startCircleScaleAnimation() {
    using namespace engine;
    circle_->runAction(Sequence::create({ScaleBy::create(kCircleSeconds, kCircleShrinkFactor),
                                         CallFunc::create([this] { startScaleAnimation(); })}));
}

void KeyBubble::startScaleAnimation() {
    using namespace engine;
    runAction(Sequence::create({ScaleTo::create(waitTime_ + 1.f, 0.f), CallFunc::create([this] { showMiss(); }),
                                DelayTime::create(kMissShownSeconds), CallFunc::create([this] { setVisibility(); })}));
}

void KeyBubble::startExplodeAnimation() {
    startExplode(*look_.ball, [this] { showError(); }, [this] { setVisibility(); });
}

void KeyBubble::setVisibility() {
    const engine::RefPtr<KeyBubble> keepAlive(this);
    NoteHost* screen = host();
    const engine::Rect rect = getRect();
    const float elapsed = stopScaleTimer();
    if (screen) {
        screen->countCallback(getId(), result_, getScaleRation(elapsed));
        BubbleBase* const notes[] = {this};
        screen->bubbleDismissCallback(notes, 1, &rect, 1, DismissKind::KEY);
    }
    removeFromParent(true);
}

float KeyBubble::getScaleRation(float elapsed) const {
    const float best = waitTime_ + 1.f;
    if (elapsed <= best) return elapsed / best;
    if (elapsed < 2 * best) return best / elapsed;
    return 0.f;
}

void KeyBubble::showMiss() {
    if (result_ != HitResult::MISS) return;
    replaceLook(NOTE_MISS_PICTURE);
}

void KeyBubble::showError() { replaceLook(NOTE_ERROR_PICTURE); }

void KeyBubble::replaceLook(const char* picture) {
    active_ = false;
    removeAllChildren(true);
    showOverlay(picture);
}
