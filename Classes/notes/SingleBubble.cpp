#include "notes/SingleBubble.h"

#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/ScaleActions.h"
#include "engine/actions/Sequence.h"
#include "engine/director/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "notes/NoteHost.h"
#include "notes/NotePictures.h"

namespace {

constexpr float kShrinkSeconds = 1.f;
constexpr float kMissShownSeconds = 1.f;
constexpr float kTapGraceSeconds = 0.5f;     // full-size time of a tap note after its wait
constexpr float kSliderGraceSeconds = 1.f;   // the same for a slider bubble

}  // namespace

engine::RefPtr<SingleBubble> SingleBubble::create(BubbleRole role, int id, int colour, int bubbleKind, int number) {
    auto note = engine::makeRef<SingleBubble>(role, id, colour, bubbleKind, number);
    return note->init() ? note : nullptr;
}

SingleBubble::SingleBubble(BubbleRole role, int id, int colour, int bubbleKind, int number)
    : BubbleBase(id),
      role_(role),
      number_(number),
      colour_(colour),
      bubbleKind_(bubbleKind),
      waitTime_(0.5f * static_cast<float>(role == BubbleRole::ROLE_SLIDER_END ? number - 1 : number)) {}

bool SingleBubble::init() {
    if (!BubbleBase::init()) return false;
    auto look = BubbleLook::create(colour_, bubbleKind_, number_);
    if (!look) return false;
    look_ = *look;
    addChild(look_.bubble, kBubbleTag, kBubbleTag);
    addChild(look_.ball, kBallTag, kBallTag);
    if (role_ == BubbleRole::ROLE_TAP) startSingleAnimation();
    startScaleTimer();
    return true;
}

// Only a tap note listens to touches; the slider judges its bubbles' touches itself.
void SingleBubble::onEnter() {
    BubbleBase::onEnter();
    if (role_ != BubbleRole::ROLE_TAP) return;
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, 0, true);
    if (!dueAt_)
        if (NoteHost* screen = host()) dueAt_ = screen->songSeconds() + waitTime_;
}

void SingleBubble::onExit() {
    if (role_ == BubbleRole::ROLE_TAP) engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    BubbleBase::onExit();
}

bool SingleBubble::onTouchBegan(engine::Touch* touch) {
    if (role_ != BubbleRole::ROLE_TAP || !containsTouchLocation(touch)) return false;
    handleTouch(touch);
    return true;
}

bool SingleBubble::containsTouchLocation(const engine::Touch* touch) const {
    return touch && getRect().containsPoint(touch->getLocation());
}

engine::Rect SingleBubble::getRect() const {
    engine::Vec2 centre = getPosition();
    if (role_ != BubbleRole::ROLE_TAP && getParent()) centre += getParent()->getPosition();
    return look_.rectAt(centre);
}

void SingleBubble::handleTouch(const engine::Touch*) {
    if (!active_) return;
    NoteHost* screen = host();
    judgeTouch(screen);
    if (screen && dueAt_ && result_ == HitResult::HIT) screen->hitTimed(screen->songSeconds() - *dueAt_);
    stopAllActions();
    startExplodeAnimation();
    active_ = false;
    look_.removeNumber();
    removeChild(look_.bubble.get(), true);
}

float SingleBubble::getScaleRatio(float elapsed) const {
    const float full = waitTime_ + (role_ == BubbleRole::ROLE_TAP ? kTapGraceSeconds : kSliderGraceSeconds);
    if (elapsed <= full) return 1.f;
    if (elapsed < full + 1.f) return full / elapsed;
    return 0.f;
}

void SingleBubble::startSingleAnimation() { runLife(waitTime_ + kTapGraceSeconds); }

void SingleBubble::startBlinkAnimation() { runLife(waitTime_ + kSliderGraceSeconds); }

void SingleBubble::runLife(float waitBeforeShrinking) {
    using namespace engine;
    std::vector<RefPtr<FiniteTimeAction>> steps{DelayTime::create(waitBeforeShrinking),
                                                ScaleTo::create(kShrinkSeconds, 0.f),
                                                CallFunc::create([this] { showMiss(); }),
                                                DelayTime::create(kMissShownSeconds)};
    if (role_ != BubbleRole::ROLE_SLIDER_START) steps.push_back(CallFunc::create([this] { reportTarget(); }));
    runAction(Sequence::create(steps));
}

void SingleBubble::startExplodeAnimation() {
    startExplode(*look_.ball, [this] { showError(); }, [this] { reportTarget(); });
}

void SingleBubble::reportTarget() {
    if (role_ != BubbleRole::ROLE_SLIDER_END) {
        onAnimationEnd();
        return;
    }
    if (endReport_) endReport_();
}

void SingleBubble::onAnimationEnd() {
    const engine::RefPtr<SingleBubble> keepAlive(this);
    if (role_ == BubbleRole::ROLE_SLIDER_END || reported_) return;
    reported_ = true;
    if (role_ == BubbleRole::ROLE_SLIDER_START) {
        setVisible(false);
        NoteHost* screen = host();
        const float elapsed = stopScaleTimer();
        if (screen) screen->countCallback(getId(), result_, getScaleRatio(elapsed));
        return;
    }
    NoteHost* screen = host();
    const engine::Rect rect = getRect();
    const float elapsed = stopScaleTimer();
    if (screen) {
        screen->countCallback(getId(), result_, getScaleRatio(elapsed));
        BubbleBase* const notes[] = {this};
        screen->bubbleDismissCallback(notes, 1, &rect, 1, DismissKind::TAP);
    }
    removeFromParent(true);
}

void SingleBubble::showMiss() {
    if (result_ != HitResult::MISS) return;
    active_ = false;
    look_.ball->setVisible(false);
    look_.bubble->setVisible(false);
    showOverlay(NOTE_MISS_PICTURE);
}

void SingleBubble::showError() {
    active_ = false;
    look_.ball->setVisible(false);
    showOverlay(NOTE_ERROR_PICTURE);
}

NoteHost* SingleBubble::host() const { return findHost(role_ == BubbleRole::ROLE_TAP ? 1 : 2); }
