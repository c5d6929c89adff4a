/*
 * Builds one row of widgets per setting and turns button presses into changes of PlayerSettings.
 * init() creates the rows, then fills their value labels. A press arrives in mainMenuCallback,
 * which decodes the button's tag into a row and a direction and hands them to step(). That writes
 * the new setting and has showValues() read all of them back, so the layer itself holds no copy of
 * a setting.
 */
#include "screens/SettingsScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/nodes/Menu.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "ground/ScreenMetrics.h"
#include "screens/CalibrationScene.h"
#include "screens/PlayerSettings.h"
#include "screens/SettingsScreenParts.h"
#include "ui/MyMenuItemSprite.h"

using engine::RefPtr;
using namespace SettingsScreenParts;

namespace {

constexpr const char* kDownPicture = "btn_pre.png";
constexpr const char* kUpPicture = "btn_next.png";
constexpr const char* kCalibratePicture = "btn_calibrate.png";
constexpr float kStepRatio = 0.55f;
constexpr float kCaptionRight = 330.f;
constexpr float kDownX = 390.f;
constexpr float kValueX = 500.f;
constexpr float kUpX = 610.f;
constexpr float kCalibrateX = 720.f;
constexpr float kCalibrateRatio = 0.7f;
constexpr float kFirstRowY = 360.f;
constexpr float kRowGap = 66.f;

// Indexed by Row, so the order must follow the enum. A row added there without a caption here
// would get text number 0.
constexpr int kCaptionTexts[SettingsScene::kRowCount] = {kMusicVolumeText, kEffectsVolumeText, kOffsetText, kKeysText,
                                                         kFullScreenText};

// Rows run downwards: row 0 stands at y 360, row 4 at 360 - 4 * 66 = 96.
float rowY(int row) { return kFirstRowY - kRowGap * static_cast<float>(row); }

// Rounds instead of truncating, so a float product just under a whole percent does not show one
// percent too little.
std::string percent(float volume) { return std::to_string(std::lround(volume * 100)) + "%"; }

// A volume one step on, kept on the grid of steps.
float stepped(float volume, int direction) {
    // Counting whole steps keeps rounding errors from adding up and brings an off-grid volume back
    // to the grid: 0.34 is 3 steps, so up gives 0.4 and down 0.2. The clamp holds 1.0 at 1.0 when
    // stepped up.
    const float steps = std::round(volume / SettingsScene::kVolumeStep) + static_cast<float>(direction);
    return std::clamp(steps * SettingsScene::kVolumeStep, 0.f, 1.f);
}

// The key pair `direction` places on from the current one in the offered list.
std::string nextKeys(int direction) {
    const auto& choices = PlayerSettings::keyChoices();
    const auto found = std::find(choices.begin(), choices.end(), PlayerSettings::keys());
    const int count = static_cast<int>(choices.size());
    // A pair missing from the list gets a start that makes up land on the first choice (-1 + 1 =
    // 0) and down on the last (0 - 1 wraps round).
    const int current = found == choices.end() ? (direction > 0 ? -1 : 0) : static_cast<int>(found - choices.begin());
    // C++ keeps the sign in a remainder, so count is added before the second one: with 3 choices,
    // down from 0 gives -1, then 2. The list must not be empty, as count is the divisor.
    return choices[static_cast<size_t>(((current + direction) % count + count) % count)];
}

}  // namespace

RefPtr<engine::Scene> SettingsScene::scene() {
    RefPtr<SettingsScene> layer = create();
    if (!layer) return nullptr;
    RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

RefPtr<SettingsScene> SettingsScene::create() {
    RefPtr<SettingsScene> layer = engine::makeRef<SettingsScene>();
    return layer->init() ? layer : nullptr;
}

bool SettingsScene::init() {
    if (!BaseLayer::init()) return false;
    addTitle(*this, kSettingsTitleText);
    // All rows must exist before showValues(), which writes to every value label without a null
    // check.
    for (int row = 0; row < kRowCount; ++row) addRow(static_cast<Row>(row), kCaptionTexts[row]);
    showValues();
    setKeypadEnabled(true);
    GameApp::playBgMusic();
    return true;
}

void SettingsScene::addRow(Row row, int captionText) {
    const float y = rowY(row);
    RefPtr<engine::Label> caption = addLabel(*this, GlobalData::text(captionText), {kCaptionRight, y});
    // Anchored at the right edge, so captions of different lengths all end at x 330.
    caption->setAnchorPoint({1, 0.5f});
    values[row] = addLabel(*this, "", {kValueX, y});

    RefPtr<engine::Menu> menu = engine::Menu::create();
    menu->setPosition(0, 0);
    const auto addButton = [&](const char* picture, float x, float ratio, int tag) {
        RefPtr<engine::MenuItemSprite> button =
            MyMenuItemSprite::create(picture, ratio, this, &SettingsScene::mainMenuCallback);
        // A button that could not be created is left out; the rest of the row is still built.
        if (!button) return;
        button->setPosition(x, y);
        menu->addChild(button, 0, tag);
    };
    // The offset row (2) gets tags 1204 and 1205. Step tags may grow to ten rows, 1200 to 1219,
    // before they meet kCalibrateTag.
    addButton(kDownPicture, kDownX, kStepRatio, kFirstStepTag + 2 * row);
    addButton(kUpPicture, kUpX, kStepRatio, kFirstStepTag + 2 * row + 1);
    if (row == kOffsetRow) addButton(kCalibratePicture, kCalibrateX, kCalibrateRatio, kCalibrateTag);
    addChild(menu, kMenuZ);
}

void SettingsScene::showValues() {
    values[kMusicRow]->setString(percent(PlayerSettings::musicVolume()));
    values[kEffectsRow]->setString(percent(PlayerSettings::effectsVolume()));
    values[kOffsetRow]->setString(signedMilliseconds(PlayerSettings::offsetMs()));
    values[kKeysRow]->setString(PlayerSettings::keys());
    // Reading the settings back shows what was really kept, not what a step asked for.
    values[kFullScreenRow]->setString(GlobalData::text(PlayerSettings::fullScreen() ? kOnText : kOffText));
}

void SettingsScene::step(Row row, int direction) {
    switch (row) {
        case kMusicRow:
            PlayerSettings::setMusicVolume(stepped(PlayerSettings::musicVolume(), direction));
            break;
        case kEffectsRow:
            PlayerSettings::setEffectsVolume(stepped(PlayerSettings::effectsVolume(), direction));
            break;
        case kOffsetRow:
            // Added to the present offset without snapping to a grid: 12 steps up to 17.
            PlayerSettings::setOffsetMs(PlayerSettings::offsetMs() + direction * kOffsetStepMs);
            break;
        case kKeysRow:
            PlayerSettings::setKeys(nextKeys(direction));
            break;
        case kFullScreenRow:
            // Not a toggle: down is off and up is on, so pressing the same button again asks for
            // the same state.
            PlayerSettings::setFullScreen(direction > 0);
            break;
        default:
            // Not a setting's row, so nothing was changed and the labels need no refresh.
            return;
    }
    showValues();
}

void SettingsScene::mainMenuCallback(engine::Ref* sender) {
    const auto* item = dynamic_cast<engine::MenuItem*>(sender);
    if (!item) return;
    GameApp::playButtonEffect();
    const int tag = item->getTag();
    if (tag == kBackButtonTag) {
        GameApp::ChangeScene(SceneId::kMainMenu);
    } else if (tag == kCalibrateTag) {
        CalibrationScene::parent = CalibrationScene::kFromSettings;
        GameApp::ChangeScene(SceneId::kCalibration);
    } else if (tag >= kFirstStepTag && tag < kFirstStepTag + 2 * kRowCount) {
        // Halving the distance from the first tag gives the row, the remainder the direction: 1205
        // is 5 on, so row 2 and up.
        step(static_cast<Row>((tag - kFirstStepTag) / 2), (tag - kFirstStepTag) % 2 == 0 ? -1 : 1);
    }
}

void SettingsScene::keyBackClicked() { GameApp::ChangeScene(SceneId::kMainMenu); }
