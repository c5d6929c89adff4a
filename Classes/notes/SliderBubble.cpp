#include "notes/SliderBubble.h"

#include <cmath>
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/ProgressActions.h"
#include "engine/actions/ScaleActions.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "notes/NoteHost.h"
#include "notes/NotePictures.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
// The part of the bubble and line pictures that overlaps, in picture points.
constexpr float kLengthOverlap = 140.f;
constexpr float kLineFillSeconds = 0.5f;
constexpr float kLineFlattenSeconds = 1.f;
constexpr float kMissReportDelay = 0.5f;

}  // namespace

engine::RefPtr<SliderBubble> SliderBubble::create(int id, int colour, int bubbleKind, int lineIndex, float angle,
                                                  bool animateLine, int number) {
    auto slider = engine::makeRef<SliderBubble>(id, colour, bubbleKind, lineIndex, angle, animateLine, number);
    return slider->init() ? slider : nullptr;
}

SliderBubble::SliderBubble(int id, int colour, int bubbleKind, int lineIndex, float angle, bool animateLine,
                           int number)
    : BubbleBase(id),
      colour_(colour),
      bubbleKind_(bubbleKind),
      lineIndex_(lineIndex),
      number_(number),
      angle_(angle),
      waitTime_(0.5f * static_cast<float>(number)),
      animateLine_(animateLine) {}

bool SliderBubble::init() {
    using namespace engine;
    if (!BubbleBase::init()) return false;
    if (lineIndex_ < 0 || static_cast<size_t>(lineIndex_) >= NOTE_LINE_PICTURES.size()) {
        log("SliderBubble: no line picture %d", lineIndex_);
        return false;
    }
    start_ = SingleBubble::create(BubbleRole::ROLE_SLIDER_START, getId(), colour_, bubbleKind_, number_);
    end_ = SingleBubble::create(BubbleRole::ROLE_SLIDER_END, getId() + 1, colour_, bubbleKind_, number_ + 1);
    auto lineSprite = Sprite::create(NOTE_LINE_PICTURES[static_cast<size_t>(lineIndex_)]);
    if (!start_ || !end_ || !lineSprite) return false;
    end_->setEndReport([this] { endDismissCallback(); });
    line_ = ProgressTimer::create(lineSprite);
    if (!line_) return false;
    line_->setType(ProgressTimerType::Bar);
    line_->setMidpoint({0.f, 0.f});
    line_->setBarChangeRate({1.f, 0.f});
    line_->setScale(kNotePictureScale);
    lineSize_ = lineSprite->getContentSize();

    addChild(start_, 2, kStartTag);
    addChild(end_, 1, kEndTag);
    addChild(line_, 0);
    const float bubbleWidth = start_->getBubbleSize().width;
    length_ = (bubbleWidth + lineSize_.width - kLengthOverlap) * kNotePictureScale;
    placeBubbles();
    end_->setVisible(false);
    startAnimation(animateLine_);
    return true;
}

// The bubbles lie along the line as its clockwise rotation shows it.
void SliderBubble::placeBubbles() {
    const double radians = static_cast<double>(-(angle_ * kDegreesToRadians));
    const double half = static_cast<double>(length_ / 2);
    const auto x = static_cast<float>(half * std::cos(radians));
    const auto y = static_cast<float>(half * std::sin(radians));
    start_->setPosition(-x, -y);
    end_->setPosition(x, y);
    line_->setRotation(angle_);
}

void SliderBubble::changeAngle(float angle) {
    angle_ = angle;
    placeBubbles();
}

engine::Rect SliderBubble::getCenterRect() const {
    const double w = static_cast<double>(lineSize_.width * kNotePictureScale);
    const double h = static_cast<double>(lineSize_.height * kNotePictureScale);
    const auto side = static_cast<float>(std::sqrt(w * w + h * h) * 0.707);
    return {getPositionX() - side / 2, getPositionY() - side / 2, side, side};
}

void SliderBubble::onEnter() {
    BubbleBase::onEnter();
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, 0, true);
}

void SliderBubble::onExit() {
    engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    BubbleBase::onExit();
}

bool SliderBubble::onTouchBegan(engine::Touch* touch) {
    if (!start_->containsTouchLocation(touch)) return false;
    following_ = true;
    start_->handleTouch(touch);
    return true;
}

void SliderBubble::onTouchMoved(engine::Touch* touch) {
    if (following_ && end_->containsTouchLocation(touch)) end_->handleTouch(touch);
}

void SliderBubble::onTouchEnded(engine::Touch* touch) {
    if (!following_) return;
    following_ = false;
    if (!end_->containsTouchLocation(touch)) showMiss();
}

void SliderBubble::startAnimation(bool animateLine) {
    using namespace engine;
    start_->startBlinkAnimation();
    end_->startBlinkAnimation();
    std::vector<RefPtr<FiniteTimeAction>> steps;
    if (animateLine) steps.push_back(ProgressFromTo::create(kLineFillSeconds, 0.f, 100.f));
    else line_->setPercentage(100.f);
    steps.push_back(CallFunc::create([this] { showEndBubble(); }));
    steps.push_back(DelayTime::create(waitTime_ + 0.5f));
    steps.push_back(ScaleTo::create(kLineFlattenSeconds, 0.6f, 0.f));
    line_->runAction(Sequence::create(steps));
}

void SliderBubble::showEndBubble() { end_->setVisible(true); }

void SliderBubble::showMiss() {
    using namespace engine;
    SingleBubble* end = end_.get();
    end->stopAllActions();
    end->runAction(Sequence::create({CallFunc::create([end] { end->showMiss(); }), DelayTime::create(kMissReportDelay),
                                     CallFunc::create([this] { endDismissCallback(); })}));
    line_->setVisible(false);
}

void SliderBubble::endDismissCallback() {
    if (dismissed_) return;
    dismissed_ = true;
    const engine::RefPtr<SliderBubble> keepAlive(this);
    NoteHost* screen = findHost(1);
    const engine::Rect rects[] = {start_->getRect(), getCenterRect(), end_->getRect()};
    if (screen) {
        const float endElapsed = end_->stopScaleTimer();
        screen->countCallback(end_->getId(), end_->getResult(), end_->getScaleRatio(endElapsed));
        if (start_->getResult() == HitResult::MISS) {
            const float startElapsed = start_->stopScaleTimer();
            screen->countCallback(start_->getId(), HitResult::MISS, start_->getScaleRatio(startElapsed));
        } else if (!start_->hasReported()) {
            // Touched out of order and lifted at once: its error picture outlasts the slider,
            // so it reports now instead of never.
            start_->onAnimationEnd();
        }
        BubbleBase* const notes[] = {this};
        screen->bubbleDismissCallback(notes, 1, rects, 3, DismissKind::SLIDER);
    }
    removeAllChildren(true);
    removeFromParent(true);
}
