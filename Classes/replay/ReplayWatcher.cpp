/*
 * Paces a recorded playback by real time: after begin has entered the screen and hung the touch
 * markers on it, each host frame steps the recorded frames now due.
 */
#include "replay/ReplayWatcher.h"

#include "engine/nodes/Node.h"
#include "ground/GameApp.h"

bool ReplayWatcher::begin(std::string& error) {
    if (!playback_.begin(error)) return false;
    markers_ = ReplayMarkers::create();
    playback_.screen()->addChild(markers_, kMarkersZOrder);
    playback_.setTouchListener([this](const ReplayTouch& touch) { markers_->apply(touch); });
    return true;
}

void ReplayWatcher::frame(float dt) {
    if (playback_.finished()) {
        GameApp::frame(dt);
        return;
    }
    realSeconds_ += static_cast<double>(dt);
    // Recorded frames of no time (a paused game) run as soon as they come up.
    while (!playback_.finished() && recordedSeconds_ + static_cast<double>(playback_.nextFrameSeconds()) <= realSeconds_) {
        recordedSeconds_ += static_cast<double>(playback_.nextFrameSeconds());
        playback_.step();
    }
}
