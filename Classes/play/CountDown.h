#pragma once
// The count-down's steps without a screen: each firing of its 1 s timer either waits (paused,
// or the last picture shown while a ranked game's seed is still asked for), shows the next
// picture, or starts the song. Plain values; the screen shows the pictures and starts the
// music and the loop.

#include "play/PlayDisplay.h"

class CountDown {
public:
    static constexpr int kSteps = PlayDisplay::kCountDownSteps;

    enum class Next { Wait, Show, Start };
    struct Tick {
        Next next = Next::Wait;
        int step = 0;  // Show: the picture's step, 0 to kSteps - 1
    };

    // One firing of the count-down's timer; Show counts its step as shown.
    Tick tick(bool paused, bool waitingForTicket);
    void reset() { shown = 0; }
    // Pictures shown so far.
    [[nodiscard]] int getStep() const { return shown; }

private:
    int shown = 0;
};
