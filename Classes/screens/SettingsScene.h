#pragma once
// The settings screen (screen 20): music volume, effects volume, the audio offset (with a way
// into the calibration), the desktop keys and full screen, one row each with a step-down and a
// step-up button around the value. Every change is applied at once and kept
// (PlayerSettings); the menu music plays, so a volume change is heard. The back button (or
// Back) returns to the main menu. The screen owns its widgets through the tree; the members
// are handles onto those children.

#include <array>

#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "ui/BaseLayer.h"

class SettingsScene : public BaseLayer {
public:
    enum Row : int { kMusicRow, kEffectsRow, kOffsetRow, kKeysRow, kFullScreenRow, kRowCount };
    // Row r's buttons: step down kFirstStepTag + 2r, step up kFirstStepTag + 2r + 1.
    static constexpr int kFirstStepTag = 1200;
    static constexpr int kCalibrateTag = 1220;
    static constexpr float kVolumeStep = 0.1f;
    static constexpr int kOffsetStepMs = 5;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<SettingsScene> create();

    bool init() override;
    // The step buttons, the calibration and the back button, by tag.
    void mainMenuCallback(engine::Ref* sender) override;
    void keyBackClicked() override;

    // One step of a row: down (-1) or up (+1), applied and kept.
    void step(Row row, int direction);

    [[nodiscard]] engine::Label* getValueLabel(Row row) const { return values[row].get(); }

private:
    void addRow(Row row, int captionText);
    void showValues();

    std::array<engine::RefPtr<engine::Label>, kRowCount> values;

protected:
    friend struct engine::RefFactory;
    SettingsScene() = default;
};
