#pragma once
// The result's timing page: a small panel of its own beside the result panel (whose layout
// stays as it is) showing the game's hit timing (HitTiming: mean early or late and the
// spread, in ms, and the hit count) and, with enough hits, a button offering the mean as the
// new audio offset; taking it stores the offset (AudioOffset) and says so. Held by the play
// screen; render thread only.

#include <string>

#include "engine/base/Ref.h"
#include "engine/nodes/Layer.h"
#include "play/HitTiming.h"

namespace engine { class Label; class MenuItem; }

class TimingPanel : public engine::Layer {
public:
    static constexpr float kWidth = 300;
    static constexpr float kHeight = 84;

    static engine::RefPtr<TimingPanel> create(const HitTiming& timing, int currentOffsetMs);

    // The panel's texts: the timing line, and the offer (empty when none is made).
    static std::string timingText(const HitTiming& timing);
    static std::string offerText(int offsetMs);
    [[nodiscard]] std::string shownTiming() const;
    [[nodiscard]] std::string shownOffer() const;
    // The offer's button (null without an offer), for tests and the built-in player.
    [[nodiscard]] engine::MenuItem* offerButton() const { return offer_.get(); }

private:
    bool build(const HitTiming& timing, int currentOffsetMs);
    void takeOffer();

    engine::RefPtr<engine::Label> timing_;
    engine::RefPtr<engine::Label> offerLabel_;
    engine::RefPtr<engine::MenuItem> offer_;
    int offeredMs_ = 0;

protected:
    friend struct engine::RefFactory;
    TimingPanel() = default;
};
