#include "ui/MyPMDLabel.h"

#include <algorithm>

engine::RefPtr<MyPMDLabel> MyPMDLabel::create(const std::string& text, const std::string& font, float size,
                                              float visibleWidth) {
    engine::RefPtr<MyPMDLabel> label = engine::makeRef<MyPMDLabel>();
    if (!label->initWithString(text, font, size)) return nullptr;
    label->visibleWidth = visibleWidth;
    label->textSize = label->getContentSize();
    return label;
}

void MyPMDLabel::mySetPosition(engine::Vec2 point) {
    setPosition(point);
    unschedule(&MyPMDLabel::autoMove);
    phase = kFirstSlide;
    timer = 0.f;
    overflow = textSize.width - visibleWidth;
    windowX = overflow / 2;
    if (overflow <= 0) {
        setTextureRect({0, 0, textSize.width, textSize.height});
        return;
    }
    showWindow();
    schedule(&MyPMDLabel::autoMove, 0.f);
}

void MyPMDLabel::autoMove(float dt) {
    timer += dt;
    const float length = phase == kFirstSlide ? phaseLength / 2 : phaseLength;
    // A phase of n frames ends on its n-th frame even when the summed frame times fall a
    // rounding error short of its length.
    if (timer >= length - kTimeTolerance) {
        timer = 0.f;
        phase = phase == kLastPhase ? 0 : phase + 1;
    }
    // The slides step a fixed amount per frame, counting on 60 frames a second.
    const float step = overflow / 2 / kStepsPerSecond;
    switch (phase) {
        case kFirstSlide: windowX -= step; break;
        case 0: windowX += step; break;
        case 2: windowX -= step; break;
        default: return;  // the pauses
    }
    showWindow();
}

void MyPMDLabel::showWindow() {
    // Real frame rates drift; the window never leaves the text.
    windowX = std::clamp(windowX, 0.f, overflow);
    setTextureRect({windowX, 0, visibleWidth, textSize.height});
}
