#pragma once
// Shows a recorded game in a window as it was played: each host frame runs the recorded
// frames that are due by the real time gone since the start (ReplayPlayback), so the game
// moves at its recorded pace whatever the window's frame rate, and each finger that is down
// is drawn as a marker (ReplayMarkers) over the play screen. After the last recorded frame
// the game goes on with the host's own steps: its result panel stays on screen.

#include <string>

#include "engine/base/Ref.h"
#include "replay/ReplayMarkers.h"
#include "replay/ReplayPlayback.h"

class ReplayWatcher {
public:
    static constexpr int kMarkersZOrder = 1001;

    explicit ReplayWatcher(Replay replay) : playback_(std::move(replay)) {}

    // Enters the play screen; false with `error` as ReplayPlayback::begin.
    bool begin(std::string& error);
    // One host frame of `dt` real seconds.
    void frame(float dt);
    [[nodiscard]] bool finished() const { return playback_.finished(); }
    [[nodiscard]] const ReplayMarkers* markers() const { return markers_.get(); }

private:
    ReplayPlayback playback_;
    engine::RefPtr<ReplayMarkers> markers_;
    double realSeconds_ = 0;
    double recordedSeconds_ = 0;
};
