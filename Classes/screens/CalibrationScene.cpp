/*
 * Measures how far the player's taps fall from a steady beat and offers the result as the audio
 * offset. The first update starts the looped track and later ones advance beatTime_, which drives
 * the flash; touches feed estimate_, and showEstimate redraws the labels and the keep button from
 * it. The setting is written only when the keep button is pressed. Both buttons and the back key
 * go out through leave, which stops the beat before the next screen is built.
 */
#include "screens/CalibrationScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/nodes/Menu.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/MusicLock.h"
#include "ground/SceneId.h"
#include "ground/ScreenMetrics.h"
#include "screens/PlayerSettings.h"
#include "screens/SettingsScreenParts.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Pictures.h"

using engine::RefPtr;
using namespace SettingsScreenParts;

// Static, so it outlives the screen: an opener has to set it before changing to this scene, or the
// value of the last visit decides where leave goes.
int CalibrationScene::parent = CalibrationScene::kFromMainMenu;

namespace {

constexpr const char* kFlashPicture = "circle.png";
constexpr const char* kKeepPicture = "btn_ok.png";
constexpr float kFlashScale = 0.8f;
constexpr float kFlashY = 275.f;
constexpr float kHintY = 395.f;
constexpr float kTapsY = 160.f;
constexpr float kOffsetY = 125.f;
constexpr float kSpreadY = 92.f;
constexpr float kKeepY = 45.f;
constexpr float kKeepRatio = 0.6f;

}  // namespace

RefPtr<engine::Scene> CalibrationScene::scene() {
    RefPtr<CalibrationScene> layer = create();
    if (!layer) return nullptr;
    RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

RefPtr<CalibrationScene> CalibrationScene::create() {
    RefPtr<CalibrationScene> layer = engine::makeRef<CalibrationScene>();
    // A failed init drops the only reference to the layer, and scene() passes the null on.
    return layer->init() ? layer : nullptr;
}

bool CalibrationScene::init() {
    if (!BaseLayer::init()) return false;
    addTitle(*this, kCalibrationTitleText);
    addLabel(*this, GlobalData::text(kTapAlongText), {SCREEN_WIDTH / 2, kHintY});

    flash = spriteOrPlaceholder(kFlashPicture);
    flash->setScale(kFlashScale);
    flash->setPosition(SCREEN_WIDTH / 2, kFlashY);
    flash->setOpacity(kFlashRestOpacity);
    addChild(flash, kLabelZ);

    tapsLabel = addLabel(*this, "", {SCREEN_WIDTH / 2, kTapsY});
    offsetLabel = addLabel(*this, "", {SCREEN_WIDTH / 2, kOffsetY});
    spreadLabel = addLabel(*this, "", {SCREEN_WIDTH / 2, kSpreadY});

    RefPtr<engine::Menu> menu = engine::Menu::create();
    menu->setPosition(0, 0);
    keepButton = MyMenuItemSprite::create(kKeepPicture, kKeepRatio, this, &CalibrationScene::mainMenuCallback);
    // The screen still works without this button, so each later use of keepButton tests it for
    // null.
    if (keepButton) {
        keepButton->setPosition(SCREEN_WIDTH / 2, kKeepY);
        keepButton->setVisible(false);
        menu->addChild(keepButton, 0, kKeepButtonTag);
    }
    addChild(menu, kMenuZ);

    // Comes after the labels and the button are made, since it writes to them; with no taps yet it
    // shows the starting count.
    showEstimate();
    setTouchEnabled(true);
    setKeypadEnabled(true);
    scheduleUpdate();
    return true;
}

void CalibrationScene::update(float dt) {
    if (!beatStarted_) {
        // The beat's clock starts with the music, in the first frame the screen runs, and
        // follows it as the play screen's does (with no offset: the offset is what is being
        // measured), so a tap is timed against the beat the player hears, at its own time.
        GameApp::stopBgMusic();
        engine::AudioEngine::instance().playBackgroundMusic(
            engine::FileUtils::instance().fullPathForFilename(kBeatMusic), true);
        MusicLock::instance().start(0);
        beatStarted_ = true;
    } else {
        // The time of the starting frame is not added: it passed before the music began, and would
        // put the clock ahead of the first click.
        beatTime_ += static_cast<double>(dt);
    }
    const double sinceBeat = std::fmod(beatTime_, kBeatSeconds);
    // Falls from 1 at a beat to 0 after kFlashSeconds and is held there. At 1.1 s the last beat is
    // 0.1 s old, so the fade is 1 - 0.1 / 0.25 = 0.6 and the opacity 50 + 205 * 0.6 = 173.
    const double fade = std::max(0.0, 1.0 - sinceBeat / kFlashSeconds);
    flash->setOpacity(static_cast<uint8_t>(kFlashRestOpacity + std::lround((255 - kFlashRestOpacity) * fade)));
}

double CalibrationScene::tapTime(const engine::Touch&) const { return beatTime_; }

void CalibrationScene::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    // Before the first update there is no beat to tap along with, and the clock still stands at 0.
    if (!beatStarted_) return;
    // Two fingers landing in one event count as two taps.
    for (const engine::Touch* touch : touches) estimate_.addTap(tapTime(*touch));
    showEstimate();
}

std::optional<int> CalibrationScene::proposedOffsetMs() const {
    const auto result = estimate_.estimate();
    if (!result) return std::nullopt;
    // The label and the keep button both take the offset from here, so the value written is the
    // rounded one the player saw.
    return static_cast<int>(std::lround(result->offsetMs));
}

void CalibrationScene::showEstimate() {
    tapsLabel->setString(GlobalData::text(kTapsText) + " " + std::to_string(estimate_.taps()) + " / " +
                         std::to_string(TapOffsetEstimate::kMinTaps));
    const auto result = estimate_.estimate();
    if (keepButton) keepButton->setVisible(result.has_value());
    // Without an estimate the two result lines are blanked, and proposedOffsetMs below may be
    // dereferenced only past this return.
    if (!result) {
        offsetLabel->setString("");
        spreadLabel->setString("");
        return;
    }
    offsetLabel->setString(GlobalData::text(kProposedOffsetText) + " " + signedMilliseconds(*proposedOffsetMs()));
    spreadLabel->setString(GlobalData::text(kSpreadText) + " ±" + std::to_string(std::lround(result->spreadMs)) + " " +
                           GlobalData::text(kMillisecondsText) + "  " + GlobalData::text(kTapOnText));
}

void CalibrationScene::mainMenuCallback(engine::Ref* sender) {
    const auto* item = dynamic_cast<engine::MenuItem*>(sender);
    if (!item) return;
    GameApp::playButtonEffect();
    if (item->getTag() == kKeepButtonTag) {
        const std::optional<int> offset = proposedOffsetMs();
        // The button is hidden until there is an estimate; this keeps the dereference below valid
        // whatever led here.
        if (!offset) return;
        PlayerSettings::setOffsetMs(*offset);
        leave();
    } else if (item->getTag() == kBackButtonTag) {
        leave();
    }
}

void CalibrationScene::keyBackClicked() { leave(); }

void CalibrationScene::onExit() {
    // Pairs with the start in update, and runs on whichever way the screen is left.
    MusicLock::instance().stop();
    BaseLayer::onExit();
}

void CalibrationScene::leave() {
    // Stopped here, not when the screen exits: the next screen, built now, starts its music.
    engine::AudioEngine::instance().stopBackgroundMusic(true);
    // An opener other than the settings screen leads to the main menu.
    GameApp::ChangeScene(parent == kFromSettings ? SceneId::kSettings : SceneId::kMainMenu);
}
