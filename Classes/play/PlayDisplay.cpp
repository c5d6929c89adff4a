#include "play/PlayDisplay.h"

#include <cstdio>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeActions.h"
#include "engine/actions/RotateActions.h"
#include "engine/actions/ScaleActions.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Sprite.h"
#include "ground/GlobalData.h"
#include "ground/ScreenMetrics.h"
#include "play/BloodBar.h"
#include "play/Combo.h"
#include "play/PauseMenu.h"
#include "play/PauseMenuSDK.h"
#include "play/ResultPanel.h"
#include "play/ResultPanelSDK.h"
#include "play/TimingPanel.h"

namespace {

constexpr float kPanelScale = 0.83f;
constexpr float kMenuButtonScale = 0.7f;
constexpr int kMenuItemZ = 600;
constexpr int kPauseMaskZ = 5;
constexpr int kPlayBackgroundZ = -100;
constexpr int kComboZ = 100;
constexpr engine::Vec2 kComboPosition{730, 400};
constexpr float kComboHold = 0.5f;
constexpr float kComboFade = 1.f;
constexpr float kRingScale = 0.35f;
// Score-label atlas: glyphs "0123456789", 21 x 24 points each.
constexpr int kScoreGlyphWidth = 21;
constexpr int kScoreGlyphHeight = 24;

engine::Vec2 screenCentre() { return {SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2}; }

}  // namespace

bool PlayDisplay::build(engine::Node& screen, const GameRules& rules, Callbacks callbacks) {
    screen_ = &screen;
    callbacks_ = std::move(callbacks);
    pauseMask = engine::Sprite::create(kMaskPicture);
    auto menuPicture = engine::Sprite::create("menu.png");
    auto menuPressed = engine::Sprite::create("menu.png");
    bloodBar = BloodBar::create(rules.maxHealth, rules.startHealth);
    auto scorePanel = engine::Sprite::create("score_bg.png");
    scoreLabel = engine::LabelAtlas::create("0", "score_numbers.png", kScoreGlyphWidth, kScoreGlyphHeight, '0');
    auto back = engine::Sprite::create("bg_blue.png");
    auto note = engine::Sprite::create("bubble.png");
    if (!pauseMask || !menuPicture || !menuPressed || !bloodBar || !scorePanel || !scoreLabel || !back || !note) {
        engine::log("GameScene: a picture of the play screen is missing");
        return false;
    }

    pauseMask->setPosition(screenCentre());
    pauseMask->setVisible(false);
    screen.addChild(pauseMask, kPauseMaskZ);

    menuItem = engine::MenuItemSprite::create(menuPicture, menuPressed, callbacks_.menu);
    const engine::Size menuSize = menuPicture->getContentSize();
    menuItem->setScale(kMenuButtonScale);
    menuItem->setTag(kMenuButtonTag);
    menuItem->setPosition(SCREEN_WIDTH - menuSize.width * kMenuButtonScale / 2,
                          SCREEN_HEIGHT - menuSize.height * kMenuButtonScale / 2);
    auto menu = engine::Menu::create();
    menu->addChild(menuItem, kMenuItemZ, kMenuButtonTag);
    menu->setPosition(0, 0);
    screen.addChild(menu);

    bloodBar->setEmptyCallback(callbacks_.healthEmpty);
    const engine::Size barSize = bloodBar->getBackgroundSize();
    bloodBar->setPosition(barSize.width * 0.5f * kPanelScale, barSize.height * 0.5f * kPanelScale);
    screen.addChild(bloodBar);

    const engine::Size panelSize = scorePanel->getContentSize();
    scorePanel->setScale(kPanelScale);
    scorePanel->setPosition(panelSize.width * kPanelScale * 0.5f,
                            barSize.height * kPanelScale + panelSize.height * kPanelScale * 0.5f);
    scoreLabel->setAnchorPoint({0, 0.5f});
    scoreLabel->setPosition(80, panelSize.height * 0.5f + 10);
    scorePanel->addChild(scoreLabel);
    screen.addChild(scorePanel);

    back->setPosition(screenCentre());
    screen.addChild(back, kPlayBackgroundZ);

    noteSize = note->getContentSize();
    fixedRects = {engine::Rect{SCREEN_WIDTH - kMenuButtonScale * menuSize.width,
                               SCREEN_HEIGHT - kMenuButtonScale * menuSize.height, kMenuButtonScale * menuSize.width,
                               kMenuButtonScale * menuSize.height},
                  engine::Rect{0, 0, kPanelScale * barSize.width, kPanelScale * barSize.height},
                  engine::Rect{0, kPanelScale * barSize.height, kPanelScale * panelSize.width,
                               kPanelScale * panelSize.height}};
    return buildCountDownRing();
}

bool PlayDisplay::buildCountDownRing() {
    countDownRingBack = engine::Sprite::create(kRingPictures[0]);
    countDownRing = engine::Sprite::create(kRingPictures[1]);
    if (!countDownRingBack || !countDownRing) return false;
    for (const auto& sprite : {countDownRingBack, countDownRing}) {
        sprite->setScale(kRingScale);
        sprite->setPosition(screenCentre());
        sprite->setVisible(false);
        screen_->addChild(sprite);
    }
    countDownPicture = nullptr;
    return true;
}

void PlayDisplay::detach() {
    if (menuItem) menuItem->setCallback({});
    if (bloodBar) bloodBar->setEmptyCallback({});
    callbacks_ = Callbacks{};
}

void PlayDisplay::showScore(float value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", GameData::truncate(value));
    if (scoreLabel) scoreLabel->setString(text);
}

void PlayDisplay::showCombo(int combo) {
    screen_->removeChildByTag(kComboTag, true);
    auto display = Combo::create(combo);
    if (!display) return;
    display->setPosition(kComboPosition);
    screen_->addChild(display, kComboZ, kComboTag);
    for (const auto& child : display->getChildren())
        child->runAction(engine::Sequence::create({engine::DelayTime::create(kComboHold), engine::FadeOut::create(kComboFade)}));
}

void PlayDisplay::showCountDown(int step, const char* picture, float dt) {
    countDownRing->setVisible(true);
    countDownRingBack->setVisible(true);
    countDownRing->stopAllActions();
    countDownRing->runAction(engine::RotateBy::create(0.99f, 360));
    if (countDownPicture) countDownPicture->removeFromParent(true);
    countDownPicture = engine::Sprite::create(picture);
    if (!countDownPicture) return;
    countDownPicture->setPosition(screenCentre());
    screen_->addChild(countDownPicture);
    if (step + 1 < kCountDownSteps) {
        countDownPicture->setScale(0);
        countDownPicture->runAction(engine::Sequence::create(
            {engine::ScaleTo::create(dt * 0.1f, 1), engine::DelayTime::create(dt * 0.9f)}));
        return;
    }
    countDownPicture->setScale(1.8f);
    countDownPicture->setRotation(180);
    countDownPicture->runAction(engine::Sequence::create(
        {engine::RotateBy::create(dt * 0.15f, 180), engine::DelayTime::create(dt * 0.1f),
         engine::CallFunc::create([this] {
             if (callbacks_.countDownEnd) callbacks_.countDownEnd();
         })}));
    countDownPicture->runAction(engine::ScaleTo::create(dt * 0.15f, 1));
}

void PlayDisplay::endCountDown() {
    countDownRing->stopAllActions();
    for (engine::Sprite* node : {countDownRing.get(), countDownRingBack.get(), countDownPicture.get()}) {
        if (!node) continue;
        node->runAction(engine::RotateBy::create(0.2f, 180));
        node->runAction(engine::ScaleTo::create(0.2f, 0));
    }
}

void PlayDisplay::showPausePanel() {
    engine::RefPtr<PauseMenu> panel;
    if (GlobalData::useSDK == 0) panel = PauseMenu::create();
    else if (GlobalData::useSDK == 1) panel = PauseMenuSDK::create();
    if (!panel || !screen_) return;
    panel->setPosition({SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2});
    screen_->addChild(panel, kPausePanelZ);
}

void PlayDisplay::showResult(const ResultRecord& record, bool win, const HitTiming* timing, int offsetMs) {
    if (!screen_) return;
    engine::RefPtr<ResultPanel> panel;
    if (GlobalData::useSDK == 0) panel = ResultPanel::create(record, win);
    else if (GlobalData::useSDK == 1) panel = ResultPanelSDK::create(record, win);
    if (panel) {
        panel->setPosition({SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2});
        screen_->addChild(panel, kResultPanelZ);
    }
    if (auto page = timing ? TimingPanel::create(*timing, offsetMs) : nullptr) {
        page->setPosition({0, SCREEN_HEIGHT - TimingPanel::kHeight});
        screen_->addChild(page, kResultPanelZ, kTimingPanelTag);
    }
}
