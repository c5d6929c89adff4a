#include "play/ResultPanel.h"

#include <string>

#include "engine/actions/DelayTime.h"
#include "engine/actions/ScaleActions.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "ground/GameApp.h"
#include "ground/SceneId.h"
#include "play/PanelHost.h"
#include "ui/DropSprite.h"
#include "ui/Pictures.h"

namespace {
constexpr const char* kMaskPicture = "mengban.png";
constexpr const char* kBackgroundPicture = "bg_result.png";
constexpr const char* kFailBackgroundPicture = "bg_result_fail.png";  // ruled for two rows only
constexpr const char* kWinTitle = "title_result_win.png";
constexpr const char* kFailTitle = "title_result_fail.png";
constexpr const char* kDigitsPicture = "result_numbers.png";
constexpr int kDigitWidth = 38;
constexpr int kDigitHeight = 35;
constexpr int kMedalWidth = 95;
constexpr int kMedalHeight = 111;
constexpr const char* kMedalPictures[] = {"medal_scores.png", "medal_combos.png", "medal_hits.png"};

constexpr int kMaskZ = -2;
constexpr int kButtonZ = -1;
constexpr int kMedalZ = 10;
constexpr int kValueZ = 20;
constexpr float kBackgroundScale = 0.7f;
constexpr float kBackgroundY = 60.f;
constexpr float kCaptionScale = 0.65f;
constexpr float kCaptionMargin = 35.f;
constexpr float kScoreY = 85.f;
constexpr float kComboY = 50.f;
constexpr float kMissesY = 15.f;
constexpr float kMedalCaptionY = -20.f;
constexpr float kMedalDrop = 20.f;  // medals sit this far below their caption
constexpr float kMedalGap = 10.f;
constexpr float kButtonScale = 0.7f;
constexpr float kButtonY = -80.f;
constexpr float kTitleScale = 0.75f;
constexpr float kTitleY = 170.f;
}  // namespace

engine::RefPtr<ResultPanel> ResultPanel::create(const ResultRecord& result, bool win) {
    engine::RefPtr<ResultPanel> panel = engine::makeRef<ResultPanel>(result, win);
    return panel->init() ? panel : nullptr;
}

ResultPanel::ResultPanel(const ResultRecord& record, bool finished) : result(record), win(finished) {}

bool ResultPanel::init() {
    if (!Sprite::init()) return false;
    engine::RefPtr<engine::Sprite> mask = spriteOrPlaceholder(kMaskPicture);
    addChild(mask, kMaskZ);
    engine::RefPtr<engine::Sprite> background = spriteOrPlaceholder(win ? kBackgroundPicture : kFailBackgroundPicture);
    backgroundWidth = background->getContentSize().width;
    background->setScale(kBackgroundScale);
    background->setPosition(0, kBackgroundY);
    addChild(background);
    scoreValue = addValue(result.score, *addCaption("result_score.png", kScoreY));
    comboValue = addValue(result.maxCombo, *addCaption("result_combo.png", kComboY));
    addButtons();
    if (!win) {
        addTitle(kFailTitle);
        return true;
    }
    addTitle(kWinTitle);
    addWinRows();
    return true;
}

engine::RefPtr<engine::Sprite> ResultPanel::addCaption(const char* picture, float y) {
    engine::RefPtr<engine::Sprite> caption = spriteOrPlaceholder(picture);
    const float width = caption->getContentSize().width;
    caption->setScale(kCaptionScale);
    caption->setPosition(-backgroundWidth / 2 * kCaptionScale + width / 2 * kCaptionScale + kCaptionMargin, y);
    addChild(caption);
    return caption;
}

engine::RefPtr<engine::LabelAtlas> ResultPanel::addValue(int value, const engine::Sprite& caption) {
    engine::RefPtr<engine::LabelAtlas> label =
        engine::LabelAtlas::create(std::to_string(value), kDigitsPicture, kDigitWidth, kDigitHeight, '0');
    if (!label) return nullptr;  // logged
    label->setScale(kCaptionScale);
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(caption.getPositionX() + caption.getContentSize().width / 2 * kCaptionScale,
                       caption.getPositionY());
    addChild(label, kValueZ);
    return label;
}

void ResultPanel::addButtons() {
    for (const Button& spec : buttons()) {
        engine::RefPtr<DropSprite> button = DropSprite::create(spec.picture, this, &ResultPanel::menuCallback);
        if (!button) continue;  // logged
        button->setTag(spec.tag);
        button->setScale(kButtonScale);
        button->setPosition(spec.x, kButtonY);
        addChild(button, kButtonZ, spec.tag);
    }
}

std::vector<ResultPanel::Button> ResultPanel::buttons() const {
    return {
        {kChooseSongTag, "btn_to_choose_song.png", -130},
        {kRestartTag, "btn_restart.png", 0},
        {kMainMenuTag, "btn_to_main.png", 130},
    };
}

void ResultPanel::addTitle(const char* picture) {
    engine::RefPtr<engine::Sprite> title = spriteOrPlaceholder(picture);
    title->setScale(kTitleScale);
    title->setPosition(0, kTitleY);
    addChild(title);
}

void ResultPanel::addWinRows() {
    engine::RefPtr<engine::Sprite> misses = addCaption("result_turnover.png", kMissesY);
    engine::RefPtr<engine::Sprite> medal = addCaption("result_medal.png", kMedalCaptionY);
    // The misses value starts at the medal caption's right edge, on the misses row.
    missesValue = addValue(result.misses, *medal);
    if (missesValue) missesValue->setPositionY(misses->getPositionY());
    addMedals(*medal);
}

void ResultPanel::addMedals(const engine::Sprite& medalCaption) {
    const int levels[] = {result.gradeMedal, result.comboMedal, result.hitMedal};
    const float x = medalCaption.getPositionX() + medalCaption.getContentSize().width * 0.5f;
    const float y = medalCaption.getPositionY() - kMedalDrop;
    for (size_t i = 0; i < medals.size(); ++i) {
        engine::RefPtr<engine::LabelAtlas> medal = engine::LabelAtlas::create(
            std::to_string(levels[i]), kMedalPictures[i], kMedalWidth, kMedalHeight, '0');
        if (!medal) continue;  // logged
        const float step = medal->getContentSize().width * kMedalScale + kMedalGap;
        medal->setPosition(x + step * static_cast<float>(i), y);
        medal->setVisible(levels[i] != kNoMedal);
        medal->setScale(kMedalStartScale);
        medal->runAction(engine::Sequence::create({
            engine::DelayTime::create(kMedalDelayStep * static_cast<float>(i)),
            engine::ScaleTo::create(kMedalShrinkSeconds, kMedalScale),
        }));
        addChild(medal, kMedalZ);
        medals[i] = medal;
    }
}

PanelHost* ResultPanel::host() const { return dynamic_cast<PanelHost*>(getParent()); }

void ResultPanel::menuCallback(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    PanelHost* screen = host();
    if (!item || !screen) {
        engine::log("ResultPanel: a choice without a play screen is ignored");
        return;
    }
    // The choices below remove this panel from the screen; it stays alive until they return.
    const engine::RefPtr<ResultPanel> keep(this);
    switch (item->getTag()) {
        case kRestartTag:
            screen->restartGame();
            engine::log("TAG_RESTART");
            break;
        case kMainMenuTag:
            leaveToMainMenu();
            break;
        case kChooseSongTag:
            screen->exitToChooseSong();
            removeFromParent(true);
            engine::log("TAG_CHOOSE_SONG");
            break;
        default:
            break;
    }
}

void ResultPanel::leaveToMainMenu() {
    GameApp::ChangeScene(SceneId::kMainMenu);
    engine::log("TAG_BACKTO_MAIN");
}
