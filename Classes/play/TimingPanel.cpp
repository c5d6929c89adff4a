#include "play/TimingPanel.h"

#include <cstdlib>

#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "ground/AudioOffset.h"

namespace {

constexpr const char* kFont = "黑体";
constexpr float kFontSize = 18;
constexpr unsigned char kShade = 160;  // the panel's background opacity

std::string signedMs(int ms) { return (ms > 0 ? "+" : "") + std::to_string(ms); }

}  // namespace

engine::RefPtr<TimingPanel> TimingPanel::create(const HitTiming& timing, int currentOffsetMs) {
    auto panel = engine::makeRef<TimingPanel>();
    return panel->init() && panel->build(timing, currentOffsetMs) ? panel : nullptr;
}

std::string TimingPanel::timingText(const HitTiming& timing) {
    if (timing.count() == 0) return "没有命中";
    const int mean = timing.meanMs();
    const std::string side = mean > 0 ? "偏晚 " : mean < 0 ? "偏早 " : "准时 ";
    return side + std::to_string(std::abs(mean)) + " 毫秒 · 离散 " + std::to_string(timing.spreadMs()) + " 毫秒 · " +
           std::to_string(timing.count()) + " 次命中";
}

std::string TimingPanel::offerText(int offsetMs) { return "设为音频偏移 " + signedMs(offsetMs) + " 毫秒"; }

bool TimingPanel::build(const HitTiming& timing, int currentOffsetMs) {
    setContentSize({kWidth, kHeight});
    if (auto shade = engine::LayerColor::create({0, 0, 0, kShade}, kWidth, kHeight)) addChild(shade, 0);
    timing_ = engine::Label::create(timingText(timing), kFont, kFontSize);
    if (!timing_) return false;
    timing_->setPosition({kWidth / 2, kHeight * 3 / 4});
    addChild(timing_, 1);
    const int suggested = AudioOffset::clamp(timing.suggestedOffsetMs(currentOffsetMs));
    if (!timing.offersOffset() || suggested == currentOffsetMs) return true;
    offeredMs_ = suggested;
    offerLabel_ = engine::Label::create(offerText(suggested), kFont, kFontSize);
    if (!offerLabel_) return false;
    offer_ = engine::MenuItemSprite::create(offerLabel_, nullptr, [this](engine::Ref*) { takeOffer(); });
    auto menu = engine::Menu::create({offer_});
    if (!offer_ || !menu) return false;
    menu->setPosition({kWidth / 2, kHeight / 4});
    addChild(menu, 1);
    return true;
}

void TimingPanel::takeOffer() {
    AudioOffset::store(offeredMs_);
    offerLabel_->setString("音频偏移已设为 " + signedMs(offeredMs_) + " 毫秒");
    offer_->setEnabled(false);
}

std::string TimingPanel::shownTiming() const { return timing_ ? timing_->getString() : std::string(); }

std::string TimingPanel::shownOffer() const { return offerLabel_ ? offerLabel_->getString() : std::string(); }
