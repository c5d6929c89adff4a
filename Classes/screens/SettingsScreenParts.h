#pragma once
// Pieces the settings and calibration screens share: the numbers of their display texts
// (GlobalData::text, served with the other texts by the game server) and their labels.

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Node.h"

namespace SettingsScreenParts {

// Display text numbers.
enum Text : int {
    kSettingsTitleText = 32,
    kMusicVolumeText = 33,
    kEffectsVolumeText = 34,
    kOffsetText = 35,
    kKeysText = 36,
    kFullScreenText = 37,
    kOnText = 38,
    kOffText = 39,
    kCalibrationTitleText = 40,
    kTapAlongText = 41,
    kTapsText = 42,
    kProposedOffsetText = 43,
    kSpreadText = 44,
    kMillisecondsText = 45,
    kTapOnText = 46,
};

constexpr const char* kFont = "黑体";
constexpr float kTitleFontSize = 30.f;
constexpr float kFontSize = 22.f;
constexpr float kTitleY = 438.f;
constexpr int kLabelZ = 500;
constexpr int kMenuZ = 500;

// A label of `text` in the screens' font, added to `parent` at `position`, z kLabelZ.
engine::RefPtr<engine::Label> addLabel(engine::Node& parent, const std::string& text, engine::Vec2 position,
                                       float fontSize = kFontSize);
// The screen's title, text `number`, centred at the top.
engine::RefPtr<engine::Label> addTitle(engine::Node& parent, int number);

// "+12 毫秒": a signed number of milliseconds with the unit text.
std::string signedMilliseconds(int milliseconds);

}  // namespace SettingsScreenParts
