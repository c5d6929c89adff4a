#pragma once
// The spinner: a wheel in the middle of the play screen that the player turns clockwise
// for a few seconds. It counts the whole degrees turned clockwise, fills a power bar over
// five turns and counts the seconds down on a digit. It reports nothing: the play screen
// reads getTurns() when the spinner's time is over and removes it. Child of the play
// screen; it claims every touch while it is on the screen.

#include <array>

#include "engine/core/TouchDelegate.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/Sprite.h"

class Spiner : public engine::Sprite, public engine::TargetedTouchDelegate {
public:
    static constexpr float kTurnsToFill = 5.f;
    // The wheel, the power bar, the turning arrow and the count-down digits.
    static constexpr std::array<const char*, 4> kPictures = {"spiner.png", "spiner_power.png", "spinner-spin.png",
                                                             "spiner_numbers.png"};

    // A spinner counting down `seconds` (0 to 9 can be shown); null (logged) when a picture
    // is missing. It places itself at (400, 50) and starts counting down.
    static engine::RefPtr<Spiner> create(int seconds);

    bool init() override;
    void onEnter() override;
    void onExit() override;

    engine::Ref* touchOwner() override { return this; }
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;

    void startCountDown();
    void countDownTimer(float dt);
    // Ends the counting: hides the digit and stops counting movement. The wheel stays.
    void dismiss(bool finished);

    // Degrees of `point` around the centre: 0 straight above, 90 to the right, ±180 below,
    // −90 to the left. At the centre itself the direction is undefined and the previous
    // angle is kept, so a finger passing over the centre adds no movement.
    [[nodiscard]] float getAngle(engine::Vec2 point) const;
    [[nodiscard]] static float dot(engine::Vec2 a, engine::Vec2 b) { return a.x * b.x + a.y * b.y; }
    [[nodiscard]] static float mod(engine::Vec2 v);

    [[nodiscard]] float getTurns() const { return turns_; }
    [[nodiscard]] float getTotal() const { return total_; }
    [[nodiscard]] float getWheelRotation() const { return rotation_; }
    [[nodiscard]] int getCountdown() const { return countdown_; }
    [[nodiscard]] bool isActive() const { return active_; }
    // The power bar's fill fraction as shown (0 to 1).
    [[nodiscard]] float getPowerFill() const;
    [[nodiscard]] engine::LabelAtlas* getCountdownLabel() const { return label_.get(); }

private:
    void showCountdown();

    engine::RefPtr<engine::Sprite> wheel_;
    engine::RefPtr<engine::Sprite> power_;
    engine::RefPtr<engine::Sprite> spin_;
    engine::RefPtr<engine::LabelAtlas> label_;
    engine::Size powerSize_;
    engine::Vec2 centre_;
    int countdown_;
    float currentAngle_ = 0.f;
    float previousAngle_ = 0.f;
    float rotation_ = 0.f;
    float total_ = 0.f;
    float turns_ = 0.f;
    bool active_ = true;

protected:
    friend struct engine::RefFactory;
    explicit Spiner(int seconds) : countdown_(seconds) {}
};
