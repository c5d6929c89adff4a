#pragma once
// The health bar of the play screen: a background and two bars over it. A loss drops the
// main bar at once and lets the second bar shrink after it; a gain raises the second bar at
// once and lets the main bar grow after it, 0.01 of the ratio per 1/60 s step. Calls the
// empty callback when health reaches 0. A child of the play screen; owns its pictures.

#include <functional>

#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"

class BloodBar : public engine::Sprite {
public:
    static constexpr float kPictureScale = 0.83f;
    static constexpr float kStep = 0.01f;  // ratio moved per animation step
    static constexpr float kStepInterval = 1.f / 60;
    static constexpr float kIntroSeconds = 2.f;

    // Null (logged) when a picture is missing or maxHealth is not above 0.
    static engine::RefPtr<BloodBar> create(float maxHealth, float startHealth);

    bool init() override;

    // Changes the health by `delta`, clamped to [0, max]; at 0 the empty callback runs.
    void setBloodDelta(float delta);
    void bloodbarChangeAnimation(float dt);
    void secondbarChangeAnimation(float dt);
    // What runs when the health reaches 0 (the play screen's bloodEmptyCallback).
    void setEmptyCallback(std::function<void()> callback) { onEmpty = std::move(callback); }

    [[nodiscard]] float getHealth() const { return health; }
    [[nodiscard]] float getMaxHealth() const { return maxHealth; }
    [[nodiscard]] float getTargetRatio() const { return targetRatio; }
    [[nodiscard]] float getShownRatio() const { return shownRatio; }
    [[nodiscard]] float getMainPercentage() const { return mainBar->getPercentage(); }
    [[nodiscard]] float getSecondPercentage() const { return secondBar->getPercentage(); }
    // Unscaled size of the background picture "blood_bg.png".
    [[nodiscard]] engine::Size getBackgroundSize() const { return background->getContentSize(); }

private:
    engine::RefPtr<engine::ProgressTimer> makeBar(const char* picture);
    void restart(void (BloodBar::*step)(float));

    engine::RefPtr<engine::ProgressTimer> mainBar;
    engine::RefPtr<engine::ProgressTimer> secondBar;
    engine::RefPtr<engine::Sprite> background;
    engine::Size barSize;
    float maxHealth;
    float health;
    float targetRatio = 0;
    float shownRatio;
    std::function<void()> onEmpty;

protected:
    friend struct engine::RefFactory;
    BloodBar(float maxHealth, float startHealth);
};
