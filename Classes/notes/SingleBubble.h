#pragma once
// The tap note, also used as the start and end bubble of a slider. A tap note is a child of
// the play screen, judges its own touches and reports itself; a slider's bubbles are
// children of the slider, which passes them its touches and reports the end bubble.

#include <functional>
#include <optional>
#include <utility>

#include "engine/core/TouchDelegate.h"
#include "notes/BubbleBase.h"
#include "notes/BubbleLook.h"

enum class BubbleRole : int {
    ROLE_TAP = 0,           // standalone tap note
    ROLE_SLIDER_START = 1,  // start bubble of a slider
    ROLE_SLIDER_END = 2,    // end bubble of a slider
};

class SingleBubble : public BubbleBase, public engine::TargetedTouchDelegate {
public:
    static constexpr int kBubbleTag = 11;
    static constexpr int kBallTag = 12;

    // A note of `role` with `id`, ball colour 0 to 2, bubble kind 0 or 1 and number 1 to 5;
    // null (logged) when a picture is missing or an index is out of range. A tap note starts
    // its life animation at once; a slider starts its bubbles' animations itself.
    static engine::RefPtr<SingleBubble> create(BubbleRole role, int id, int colour, int bubbleKind, int number);

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Touch handling: a tap note claims and swallows every touch that begins in its rectangle.
    engine::Ref* touchOwner() override { return this; }
    bool onTouchBegan(engine::Touch* touch) override;

    [[nodiscard]] bool containsTouchLocation(const engine::Touch* touch) const;
    // The hit rectangle: the scaled bubble picture around the note's position (plus the
    // slider's position for a slider bubble); it does not follow the animated scale.
    [[nodiscard]] engine::Rect getRect() const;
    // Judges a touch in the rectangle; does nothing once the note is inactive.
    void handleTouch(const engine::Touch* touch);
    // The timing ratio of a report made `elapsed` seconds after creation.
    [[nodiscard]] float getScaleRatio(float elapsed) const;

    // Life of a tap note: wait, shrink away, show the miss picture, report.
    void startSingleAnimation();
    // Life of a slider bubble: as the tap note's, but longer before shrinking; the end
    // bubble's ends in the slider's report.
    void startBlinkAnimation();
    void startExplodeAnimation();
    void onAnimationEnd();
    void showMiss();
    void showError();

    [[nodiscard]] BubbleRole getRole() const { return role_; }
    [[nodiscard]] bool isActive() const { return active_; }
    // A tap note or start bubble has sent its report (each reports once).
    [[nodiscard]] bool hasReported() const { return reported_; }
    [[nodiscard]] int getShownNumber() const { return number_; }
    [[nodiscard]] float getWaitTime() const { return waitTime_; }
    [[nodiscard]] engine::Size getBubbleSize() const { return look_.bubbleSize; }
    // What the end of a slider end bubble's life calls instead of a report of its own: the
    // slider that holds it reports both bubbles. Set by that slider, whose child the bubble
    // is, so it never runs after the slider is gone; unset, the end bubble reports nothing.
    void setEndReport(std::function<void()> report) { endReport_ = std::move(report); }

private:
    // The play screen: the parent of a tap note, the grandparent of a slider bubble.
    [[nodiscard]] NoteHost* host() const;
    // What the end of the explosion (and of the end bubble's life) calls.
    void reportTarget();
    void runLife(float waitBeforeShrinking);

    BubbleLook look_;
    BubbleRole role_;
    int number_;
    int colour_;
    int bubbleKind_;
    float waitTime_;
    // A tap note's due time on the song's clock: when it entered the screen plus its wait.
    std::optional<float> dueAt_;
    bool active_ = true;
    bool reported_ = false;
    std::function<void()> endReport_;

protected:
    friend struct engine::RefFactory;
    SingleBubble(BubbleRole role, int id, int colour, int bubbleKind, int number);
};
