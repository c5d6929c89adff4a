/*
 * Creates the labels and the signed time text that several screens use; addTitle is addLabel with
 * a fixed place and size.
 */
#include "screens/SettingsScreenParts.h"

#include "ground/GlobalData.h"
#include "ground/ScreenMetrics.h"

namespace SettingsScreenParts {

engine::RefPtr<engine::Label> addLabel(engine::Node& parent, const std::string& text, engine::Vec2 position,
                                       float fontSize) {
    engine::RefPtr<engine::Label> label = engine::Label::create(text, kFont, fontSize);
    label->setPosition(position);
    parent.addChild(label, kLabelZ);
    return label;
}

engine::RefPtr<engine::Label> addTitle(engine::Node& parent, int number) {
    return addLabel(parent, GlobalData::text(number), {SCREEN_WIDTH / 2, kTitleY}, kTitleFontSize);
}

std::string signedMilliseconds(int milliseconds) {
    // std::to_string writes a minus but no plus, so the plus is added here; zero gets no sign.
    return (milliseconds > 0 ? "+" : "") + std::to_string(milliseconds) + " " + GlobalData::text(kMillisecondsText);
}

}  // namespace SettingsScreenParts
