#include "notes/BubbleBase.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/ScaleActions.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "notes/NoteHost.h"
#include "notes/NotePictures.h"

namespace {

constexpr const char* kScaleTimerKey = "BubbleBase::scaleTimer";
constexpr int kEffectZOrder = 10;
constexpr float kShrinkAwaySeconds = 0.01f;
constexpr float kHitReportDelay = 0.3f;
constexpr float kErrorReportDelay = 0.5f;

}  // namespace

int BubbleBase::getNumber() const {
    const int n = id_ % 5;
    return n == 0 ? 5 : n;
}

float BubbleBase::scaleTimer(float dt) {
    scaleTimer_ += dt;
    return scaleTimer_;
}

// The count runs alone (merged sub-steps run through it): it reads and writes only the
// note's own total, which nothing else changes.
void BubbleBase::startScaleTimer() {
    schedule(kScaleTimerKey, [this](float dt) { scaleTimer(dt); }, kScaleTimerInterval);
    getScheduler()->setRunsAlone(this, kScaleTimerKey);
}

float BubbleBase::stopScaleTimer() {
    unschedule(kScaleTimerKey);
    return scaleTimer_;
}

void BubbleBase::addParticle() {
    ring_ = engine::ParticleSystem::create(NOTE_RING_EFFECT);
    if (ring_) {
        ring_->setLife(0.1f);
        ring_->setLifeVar(0.3f);
        ring_->setAutoRemoveOnFinish(true);
        ring_->resetSystem();
        addChild(ring_, kEffectZOrder);
    }
    burst_ = engine::ParticleExplosion::create();
    if (burst_) {
        burst_->setSpeed(100.f);
        burst_->setSpeedVar(200.f);
        burst_->setLife(0.1f);
        burst_->setLifeVar(0.2f);
        burst_->setTexture(NOTE_SPARK_PICTURE);
        burst_->setAutoRemoveOnFinish(true);
        burst_->resetSystem();
        addChild(burst_, kEffectZOrder);
    }
}

NoteHost* BubbleBase::findHost(int levels) const {
    const engine::Node* node = this;
    for (int i = 0; i < levels && node; ++i) node = node->getParent();
    auto* host = node ? dynamic_cast<NoteHost*>(const_cast<engine::Node*>(node)) : nullptr;
    if (!host) engine::log("BubbleBase: note %d is not on a play screen", id_);
    return host;
}

void BubbleBase::judgeTouch(NoteHost* host) {
    if (!host) {
        result_ = HitResult::HIT;
        return;
    }
    host->playEffectSound();
    result_ = host->isHitOrderError(id_) ? HitResult::ORDER_ERROR : HitResult::HIT;
}

void BubbleBase::startExplode(engine::Node& ball, std::function<void()> showError, std::function<void()> report) {
    using namespace engine;
    if (result_ == HitResult::HIT) {
        addParticle();
        ball.runAction(Sequence::create({ScaleTo::create(kShrinkAwaySeconds, 0.f), DelayTime::create(kHitReportDelay),
                                         CallFunc::create(std::move(report))}));
        return;
    }
    runAction(Sequence::create({CallFunc::create(std::move(showError)), DelayTime::create(kErrorReportDelay),
                                ScaleTo::create(kShrinkAwaySeconds, 0.f), CallFunc::create(std::move(report))}));
}

void BubbleBase::showOverlay(const char* picture) {
    setScale(1.f);
    if (getChildByTag(kOverlayTag)) return;
    if (auto overlay = engine::Sprite::create(picture)) addChild(overlay, 0, kOverlayTag);
}
