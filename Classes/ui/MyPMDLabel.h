#pragma once
// A text label limited to a visible width. A text wider than that is shown through a window
// of the visible width that, once the label is placed with mySetPosition, slides from the
// text's middle to its start, pauses, and then goes back and forth between its ends with
// 2-second slides and 2-second pauses. A text that fits is shown whole and never moves.

#include <string>

#include "engine/nodes/Label.h"

class MyPMDLabel : public engine::Label {
public:
    static constexpr float kPhaseLength = 2.f;
    static constexpr float kStepsPerSecond = 60.f;
    static constexpr int kFirstSlide = -2;
    static constexpr int kFirstPause = -1;
    static constexpr int kLastPhase = 3;
    static constexpr float kTimeTolerance = 1e-4f;

    // Null when the label cannot be made.
    static engine::RefPtr<MyPMDLabel> create(const std::string& text, const std::string& font, float size,
                                             float visibleWidth);

    // Places the label and starts the cycle from the middle of the text (when it overflows).
    void mySetPosition(engine::Vec2 point);
    // The per-frame step of the scrolling.
    void autoMove(float dt);

    [[nodiscard]] float getVisibleWidth() const { return visibleWidth; }
    [[nodiscard]] float getOverflow() const { return overflow; }
    [[nodiscard]] float getWindowX() const { return windowX; }
    [[nodiscard]] int getPhase() const { return phase; }

private:
    void showWindow();

    float visibleWidth = 0.f;
    engine::Size textSize;
    float overflow = 0.f;
    float windowX = 0.f;
    float timer = 0.f;
    int phase = kFirstSlide;
    float phaseLength = kPhaseLength;

protected:
    friend struct engine::RefFactory;
    MyPMDLabel() = default;
};
