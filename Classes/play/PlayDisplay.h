#pragma once
// The play screen's furniture: pause mask, menu button, health bar, score panel and label,
// background, the count-down ring and pictures, and the combo display. Built onto the screen
// layer that owns this object (the children belong to that layer; the display keeps handles
// to the ones it changes later). Also gives the fixed rectangles note placement must avoid,
// and shows the panels over the game: pause, result and the result's timing page.

#include <array>
#include <functional>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "play/GameRules.h"
#include "play/PlayResult.h"

namespace engine { class LabelAtlas; class MenuItemSprite; class Node; class Sprite; }
class BloodBar;
class HitTiming;

class PlayDisplay {
public:
    // Tags of the menu button and the combo display.
    static constexpr int kMenuButtonTag = 111;
    static constexpr int kComboTag = 1111;
    static constexpr int kCountDownSteps = 4;
    static constexpr int kTimingPanelTag = 4701;  // the result's timing page
    static constexpr int kPausePanelZ = 10;
    static constexpr int kResultPanelZ = 6;
    // Built hidden: the count-down ring (its back, then the ring) and the pause mask.
    static constexpr std::array<const char*, 2> kRingPictures = {"loading_bg.png", "loading_circle.png"};
    static constexpr const char* kMaskPicture = "mengban.png";

    struct Callbacks {
        std::function<void(engine::Ref*)> menu;  // the menu button was pressed
        std::function<void()> healthEmpty;       // the health bar ran empty
        std::function<void()> countDownEnd;      // the "go" picture finished turning
    };

    // Builds every piece onto `screen`; false (logged) when a picture is missing.
    bool build(engine::Node& screen, const GameRules& rules, Callbacks callbacks);

    // Cuts every callback into the owner: its pieces may outlive it (someone else may hold
    // one), so the owner calls this when it is cleaned up.
    void detach();

    // The score label shows `value` truncated toward zero.
    void showScore(float value);
    // Replaces the combo display by one of `combo`, which fades after a moment.
    void showCombo(int combo);
    // Count-down picture `step` (0 to 3, "go" last) of a step that lasts `dt` seconds.
    void showCountDown(int step, const char* picture, float dt);
    // The ring, its back and the last picture turn and shrink away.
    void endCountDown();
    // The pause panel of the variant in use (GlobalData::useSDK 0 or 1; none for another) at
    // the screen's centre.
    void showPausePanel();
    // The result panel of the variant in use at the screen's centre and, with `timing`, the
    // timing page of those hits (the offset `offsetMs` in force) in the top left corner,
    // outside the result's layout.
    void showResult(const ResultRecord& record, bool win, const HitTiming* timing, int offsetMs);

    // Menu button, health bar and score panel, in that order, as their scaled pictures cover.
    [[nodiscard]] const std::array<engine::Rect, 3>& getFixedRects() const { return fixedRects; }
    // Size of the note picture; the placement bounds follow from it.
    [[nodiscard]] engine::Size getNoteSize() const { return noteSize; }
    [[nodiscard]] BloodBar* getBloodBar() const { return bloodBar.get(); }
    [[nodiscard]] engine::LabelAtlas* getScoreLabel() const { return scoreLabel.get(); }
    [[nodiscard]] engine::Sprite* getPauseMask() const { return pauseMask.get(); }

private:
    bool buildCountDownRing();

    engine::Node* screen_ = nullptr;  // the owner; outlives this object
    Callbacks callbacks_;
    std::array<engine::Rect, 3> fixedRects{};
    engine::Size noteSize;
    engine::RefPtr<engine::MenuItemSprite> menuItem;
    engine::RefPtr<BloodBar> bloodBar;
    engine::RefPtr<engine::LabelAtlas> scoreLabel;
    engine::RefPtr<engine::Sprite> pauseMask;
    engine::RefPtr<engine::Sprite> countDownRing;
    engine::RefPtr<engine::Sprite> countDownRingBack;
    engine::RefPtr<engine::Sprite> countDownPicture;
};
