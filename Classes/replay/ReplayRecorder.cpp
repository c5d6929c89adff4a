/*
 * Builds a Replay from the director's clock and the screen's calls. begin resets everything, and
 * after it tick appends time steps while touch files batches by the number of steps held so far.
 * The director's frame number keeps a frame from being ticked twice, so tick may be called again
 * by finish.
 */
#include "replay/ReplayRecorder.h"

#include <cmath>

#include "engine/core/Scheduler.h"
#include "engine/director/Director.h"

void ReplayRecorder::begin(std::vector<std::string> songRow, const Sha256::Digest& dataHash,
                           const std::array<uint16_t, 3>& randomState, uint32_t subStepTicks, int32_t offsetMs) {
    replay_ = Replay{};
    replay_.songRow = std::move(songRow);
    replay_.dataHash = dataHash;
    replay_.randomState = randomState;
    replay_.subStepTicks = subStepTicks;
    replay_.offsetMs = offsetMs;
    beganAt_ = engine::Director::getInstance()->getTotalTime();
    replay_.frames.reserve(kReservedFrames);
    recording_ = true;
    ticked_ = false;
}

bool ReplayRecorder::tickedThisFrame() const {
    return ticked_ && tickedFrame_ == engine::Director::getInstance()->getTotalFrames();
}

void ReplayRecorder::tick() {
    if (!recording_ || tickedThisFrame()) return;
    const engine::Director* director = engine::Director::getInstance();
    // Merged sub-steps are recorded one by one, as they would have run unmerged.
    const unsigned long subSteps = director->getFrameSubSteps();
    // Three sub-steps of 1/512 s add three entries; a count of 0 or 1 adds the whole frame's time
    // once.
    if (subSteps > 1) replay_.frames.insert(replay_.frames.end(), subSteps, static_cast<float>(director->getSubStepSeconds()));
    else replay_.frames.push_back(director->getFrameSeconds());
    tickedFrame_ = director->getTotalFrames();
    ticked_ = true;
}

void ReplayRecorder::touch(engine::TouchPhase phase, const std::vector<engine::Touch*>& touches) {
    if (!recording_ || touches.empty()) return;
    ReplayTouch record;
    record.inFrame = engine::Director::getInstance()->getScheduler()->isUpdating();
    const size_t frames = replay_.frames.size();
    // With 10 steps held, a touch inside a frame already ticked gets index 9; before that tick, or
    // between frames, it gets 10, the entry the next tick adds.
    record.frame = static_cast<uint32_t>(record.inFrame && tickedThisFrame() ? frames - 1 : frames);
    record.phase = phase;
    const double since = engine::Director::getInstance()->getTouchTime() - beganAt_;
    // A touch 0.25 s after begin is stored as 256.
    record.timeTicks = std::llround(since * Replay::kStepTicksPerSecond);
    record.points.reserve(touches.size());
    for (const engine::Touch* t : touches) record.points.push_back({t->getId(), t->getLocation()});
    replay_.touches.push_back(std::move(record));
}

Replay ReplayRecorder::finish() {
    // When the game ends inside an update before the screen's tick, this adds the running frame's
    // step; otherwise touches filed under it would point past the last frame.
    if (recording_ && engine::Director::getInstance()->getScheduler()->isUpdating()) tick();
    recording_ = false;
    return replay_;
}
