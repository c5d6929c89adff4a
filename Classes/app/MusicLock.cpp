#include "app/MusicLock.h"

#include <algorithm>

#include "engine/director/Director.h"
#include "engine/platform/AudioEngine.h"

MusicLock& MusicLock::instance() {
    static MusicLock lock;
    return lock;
}

void MusicLock::start(int offsetMs) {
    locked_ = true;
    paused_ = false;
    offsetMs_ = offsetMs;
    ownClock_ = 0;
    lastMusic_.reset();
    anchor_ = engine::Director::getInstance()->getClock() - offsetMs / 1000.0;
}

void MusicLock::pause() {
    if (locked_) paused_ = true;
}

void MusicLock::resume() {
    if (!locked_ || !paused_) return;
    paused_ = false;
    anchor_ = engine::Director::getInstance()->getClock() - musicNow();
}

void MusicLock::stop() {
    locked_ = false;
    paused_ = false;
    lastMusic_.reset();
}

double MusicLock::musicNow() {
    const auto heard = engine::AudioEngine::instance().getMusicClock();
    deviceClock_ = heard.has_value();
    return heard ? *heard : ownClock_;
}

float MusicLock::frameStep(float frameSeconds) {
    if (!locked_ || paused_) return frameSeconds;
    ownClock_ += static_cast<double>(frameSeconds);
    const double music = musicNow();
    lastMusic_ = music;
    if (!deviceClock_ && offsetMs_ == 0) return frameSeconds;
    const double step = anchor_ + music - engine::Director::getInstance()->getClock();
    return static_cast<float>(std::max(0.0, step));
}
