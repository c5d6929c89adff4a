#pragma once
// What the score board tells the screen that shows it, in the order the rules fix: the score
// label, the combo display and the health bar. GameScene implements it.

class ScoreView {
public:
    virtual ~ScoreView() = default;
    // The score changed; the label shows `value` truncated toward zero.
    virtual void setScore(float value) = 0;
    // The combo display may show the current chain: on a hit (from 5 on) or as it breaks.
    virtual void showCombo(bool onHit) = 0;
    // Health gained (positive) or lost (negative).
    virtual void changeHealth(float delta) = 0;
};
