#pragma once
// The calibration screen (screen 19): a click every half second, played as music and shown as
// a flash; the player taps anywhere along with it. After TapOffsetEstimate::kMinTaps taps the
// screen proposes the taps' mean error as the audio offset and shows its spread; every further
// tap refines it (the newest kMaxTaps count). The keep button writes the proposal to the
// "audio_offset_ms" user default and returns; the back button (or Back) returns without
// writing. Both return to the screen that opened it (CalibrationScene::parent). The menu music
// stops while the beat plays; the main menu starts it again. The screen owns its widgets
// through the tree; the members are handles onto those children.

#include <optional>
#include <vector>

#include "engine/nodes/Label.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Scene.h"
#include "screens/TapOffsetEstimate.h"
#include "ui/BaseLayer.h"

class CalibrationScene : public BaseLayer {
public:
    static constexpr const char* kBeatMusic = "calibration_beat.wav";
    // The beat track's clicks: one at 0 s and every kBeatSeconds after, looped.
    static constexpr double kBeatSeconds = 0.5;
    // The flash: full at a beat, back to kFlashRestOpacity within kFlashSeconds.
    static constexpr double kFlashSeconds = 0.25;
    static constexpr unsigned char kFlashRestOpacity = 50;
    static constexpr int kKeepButtonTag = 1101;
    // Who opened the screen: the main menu's drawer or the settings screen.
    static constexpr int kFromMainMenu = 0;
    static constexpr int kFromSettings = 1;
    static int parent;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<CalibrationScene> create();

    bool init() override;
    void update(float dt) override;
    // Lets go of the music lock the beat holds.
    void onExit() override;
    // Every touch that begins off the buttons is a tap.
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    // The keep and back buttons, by tag.
    void mainMenuCallback(engine::Ref* sender) override;
    void keyBackClicked() override;

    // Seconds on the beat's clock: 0 at the first click, which the first frame starts.
    [[nodiscard]] double beatTime() const { return beatTime_; }
    [[nodiscard]] const TapOffsetEstimate& estimate() const { return estimate_; }
    // The offset the keep button would write, once there is one.
    [[nodiscard]] std::optional<int> proposedOffsetMs() const;
    [[nodiscard]] engine::Sprite* getFlash() const { return flash.get(); }
    [[nodiscard]] engine::MenuItem* getKeepButton() const { return keepButton.get(); }

private:
    // The time of a tap on the beat's clock.
    [[nodiscard]] double tapTime(const engine::Touch& touch) const;
    void showEstimate();
    // Stops the beat and returns to the opener.
    void leave();

    TapOffsetEstimate estimate_{kBeatSeconds};
    double beatTime_ = 0;
    bool beatStarted_ = false;
    engine::RefPtr<engine::Sprite> flash;
    engine::RefPtr<engine::Label> tapsLabel;
    engine::RefPtr<engine::Label> offsetLabel;
    engine::RefPtr<engine::Label> spreadLabel;
    engine::RefPtr<engine::MenuItem> keepButton;

protected:
    friend struct engine::RefFactory;
    CalibrationScene() = default;
};
