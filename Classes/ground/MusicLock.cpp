/*
 * Computes the director's step as the gap between its clock and a target, the anchor plus the
 * music heard. start and resume set the anchor that frameStep works from.
 */
#include "ground/MusicLock.h"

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
    // With a logic clock of 10 s and an offset of 200 ms the anchor is 9.8 s, so 1.0 s of music
    // brings the director to 10.8 s, song time 0.8 s.
    anchor_ = engine::Director::getInstance()->getLogicClock() - offsetMs / 1000.0;
}

void MusicLock::pause() {
    if (locked_) paused_ = true;
}

void MusicLock::resume() {
    if (!locked_ || !paused_) return;
    paused_ = false;
    // Moves the anchor past the pause: at clock 30 s with 12 s heard it becomes 18 s, and the next
    // step continues without a jump.
    anchor_ = engine::Director::getInstance()->getLogicClock() - musicNow();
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
    // Added before musicNow, which falls back on this sum.
    ownClock_ += static_cast<double>(frameSeconds);
    const double music = musicNow();
    lastMusic_ = music;
    if (!deviceClock_ && offsetMs_ == 0) return frameSeconds;
    // With sub-steps the director runs those that end by its clock: half a sub-step more
    // makes the last one run the one that ends nearest to the music.
    const engine::Director* director = engine::Director::getInstance();
    const double step = anchor_ + music + director->getSubStepSeconds() / 2 - director->getClock();
    return static_cast<float>(std::max(0.0, step));
}
