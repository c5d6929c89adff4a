#include "play/BloodBar.h"

#include "engine/actions/ProgressActions.h"
#include "engine/base/Log.h"

engine::RefPtr<BloodBar> BloodBar::create(float maxHealth, float startHealth) {
    if (!(maxHealth > 0)) {
        engine::log("BloodBar: maximum health %f is not above 0", static_cast<double>(maxHealth));
        return nullptr;
    }
    auto bar = engine::makeRef<BloodBar>(maxHealth, startHealth);
    return bar->init() ? bar : nullptr;
}

BloodBar::BloodBar(float maxHealthValue, float startHealth)
    : maxHealth(maxHealthValue), health(startHealth), shownRatio(startHealth / maxHealthValue) {}

engine::RefPtr<engine::ProgressTimer> BloodBar::makeBar(const char* picture) {
    auto sprite = engine::Sprite::create(picture);
    if (!sprite) return nullptr;
    auto bar = engine::ProgressTimer::create(sprite);
    if (!bar) return nullptr;
    bar->setType(engine::ProgressTimerType::Bar);
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setScale(kPictureScale);
    bar->setAnchorPoint({0, 0.5f});
    return bar;
}

bool BloodBar::init() {
    if (!engine::Sprite::init()) return false;
    mainBar = makeBar("blood_color.png");
    secondBar = makeBar("blood_color_second.png");
    background = engine::Sprite::create("blood_bg.png");
    if (!mainBar || !secondBar || !background) return false;
    background->setScale(kPictureScale);
    barSize = mainBar->getContentSize();
    addChild(background, -1);
    for (const auto& bar : {mainBar, secondBar}) {
        addChild(bar, 0);
        bar->setPosition(-barSize.width / 2 * kPictureScale, 0);
        bar->runAction(engine::ProgressFromTo::create(kIntroSeconds, 0, shownRatio * 100));
    }
    return true;
}

// The steps run alone (merged sub-steps run through them): they read and write only this
// bar's ratios and its two bars' percentages, which no other timer reads and the bars' one
// action (the intro fill) sets outright without reading.
void BloodBar::restart(void (BloodBar::*step)(float)) {
    if (isScheduled(step)) unschedule(step);
    schedule(step, kStepInterval);
    getScheduler()->setRunsAlone(this, selectorKey(step));
}

void BloodBar::setBloodDelta(float delta) {
    const float next = health + delta;
    if (next <= 0) {
        health = 0;
        targetRatio = 0;
        restart(&BloodBar::secondbarChangeAnimation);
        mainBar->setPercentage(0);
        if (onEmpty) onEmpty();
        return;
    }
    if (next >= maxHealth) {
        health = maxHealth;
        targetRatio = 1;
        restart(&BloodBar::bloodbarChangeAnimation);
        secondBar->setPercentage(100);
        return;
    }
    health = next;
    engine::log("%f", static_cast<double>(health));
    targetRatio = health / maxHealth;
    engine::log("%f", static_cast<double>(targetRatio));
    if (targetRatio < shownRatio) {
        restart(&BloodBar::secondbarChangeAnimation);
        mainBar->setPercentage(targetRatio * 100);
    } else {
        restart(&BloodBar::bloodbarChangeAnimation);
        secondBar->setPercentage(targetRatio * 100);
    }
}

void BloodBar::bloodbarChangeAnimation(float) {
    shownRatio += kStep;
    mainBar->setPercentage(shownRatio * 100);
    if (shownRatio >= targetRatio) unschedule(&BloodBar::bloodbarChangeAnimation);
}

void BloodBar::secondbarChangeAnimation(float) {
    shownRatio -= kStep;
    secondBar->setPercentage(shownRatio * 100);
    if (shownRatio <= targetRatio) unschedule(&BloodBar::secondbarChangeAnimation);
}
