#pragma once
// The key note that opens a group: a bubble showing "1" inside an approach circle. Its
// timing ratio rises while the circle closes and falls afterwards. A child of the play
// screen; judges its own touches and reports itself.

#include "engine/core/TouchDelegate.h"
#include "notes/BubbleBase.h"
#include "notes/BubbleLook.h"

class KeyBubble : public BubbleBase, public engine::TargetedTouchDelegate {
public:
    static constexpr int kNumber = 1;

    // A key note with `id`, ball colour 0 to 2 and bubble kind 0 or 1; null (logged) when a
    // picture is missing or an index is out of range. Its life animation starts at once.
    static engine::RefPtr<KeyBubble> create(int id, int colour, int bubbleKind);

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Claims and swallows a touch only while active and inside the rectangle.
    engine::Ref* touchOwner() override { return this; }
    bool onTouchBegan(engine::Touch* touch) override { return touchDetect(touch); }

    [[nodiscard]] bool containsTouchLocation(const engine::Touch* touch) const;
    // The scaled bubble picture around the note's position.
    [[nodiscard]] engine::Rect getRect() const;
    // Judges a touch; true when the touch is claimed.
    bool touchDetect(const engine::Touch* touch);

    // The circle closes in 1 s, then the note shrinks away (startScaleAnimation).
    void startCircleScaleAnimation();
    void startScaleAnimation();
    void startExplodeAnimation();
    // Reports the outcome and removes the note (the end of every life of a key note).
    void setVisibility();
    // The timing ratio of a report made `elapsed` seconds after creation: best at 1.5 s.
    [[nodiscard]] float getScaleRation(float elapsed) const;
    void showMiss();
    void showError();

    [[nodiscard]] bool isActive() const { return active_; }
    [[nodiscard]] float getWaitTime() const { return waitTime_; }

private:
    [[nodiscard]] NoteHost* host() const { return findHost(1); }
    // Replaces every picture by the miss or error picture.
    void replaceLook(const char* picture);

    BubbleLook look_;
    engine::RefPtr<engine::Sprite> circle_;
    int colour_;
    int bubbleKind_;
    float waitTime_ = 0.5f * kNumber;
    bool active_ = true;

protected:
    friend struct engine::RefFactory;
    KeyBubble(int id, int colour, int bubbleKind);
};
