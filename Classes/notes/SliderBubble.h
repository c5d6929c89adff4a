#pragma once
// The slider: a start bubble and an end bubble (two SingleBubbles) joined by a line. A touch
// that begins on the start bubble judges it; the same touch moving into the end bubble
// judges that one; lifting the finger outside the end bubble first misses it. A child of the
// play screen; it owns its bubbles and line and reports the end bubble (and an untouched
// start bubble) itself. Its id is the start bubble's; the end bubble has id + 1.

#include "engine/core/TouchDelegate.h"
#include "engine/nodes/ProgressTimer.h"
#include "notes/BubbleBase.h"
#include "notes/SingleBubble.h"

class SliderBubble : public BubbleBase, public engine::TargetedTouchDelegate {
public:
    static constexpr int kStartTag = 1;
    static constexpr int kEndTag = 2;

    // A slider with ids `id` and `id` + 1 showing `number` and `number` + 1, ball colour 0 to
    // 2, bubble kind 0 or 1, line picture 0 to 2, turned clockwise by `angle` degrees; the
    // line fills over 0.5 s when `animateLine`, else at once. Null (logged) on a missing
    // picture or an index out of range. Its life animation starts at once.
    static engine::RefPtr<SliderBubble> create(int id, int colour, int bubbleKind, int lineIndex, float angle,
                                               bool animateLine, int number);

    bool init() override;
    void onEnter() override;
    void onExit() override;

    engine::Ref* touchOwner() override { return this; }
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;

    // The square the slider's middle occupies, for note placement.
    [[nodiscard]] engine::Rect getCenterRect() const;
    // Turns the slider to `angle` degrees, keeping its length.
    void changeAngle(float angle);
    void startAnimation(bool animateLine);
    void showEndBubble();
    // Ends the slider early after a drag that was lifted outside the end bubble.
    void showMiss();
    // Reports the end bubble (and an untouched start bubble) and removes the slider.
    void endDismissCallback();

    [[nodiscard]] SingleBubble* getStartBubble() const { return start_.get(); }
    [[nodiscard]] SingleBubble* getEndBubble() const { return end_.get(); }
    [[nodiscard]] float getAngle() const { return angle_; }
    [[nodiscard]] float getLength() const { return length_; }
    [[nodiscard]] bool isFollowing() const { return following_; }

private:
    void placeBubbles();

    engine::RefPtr<SingleBubble> start_;
    engine::RefPtr<SingleBubble> end_;
    engine::RefPtr<engine::ProgressTimer> line_;
    engine::Size lineSize_;
    int colour_;
    int bubbleKind_;
    int lineIndex_;
    int number_;
    float angle_;
    float length_ = 0.f;
    float waitTime_;
    bool animateLine_;
    bool following_ = false;
    bool dismissed_ = false;

protected:
    friend struct engine::RefFactory;
    SliderBubble(int id, int colour, int bubbleKind, int lineIndex, float angle, bool animateLine, int number);
};
