#pragma once
// Records one game of the play screen as a Replay: the screen starts it at its creation
// step, calls `tick` once a frame from its own timer and `touch` for every touch batch the
// dispatcher accepts, and `finish` when the result is made. A touch is filed under the frame
// it arrived during, or under the next frame when it came between frames, with its own time
// (Director::getTouchTime) in ticks since the recording began. Per frame it only
// appends a number to a reserved vector.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/TouchDispatcher.h"
#include "replay/Replay.h"

class ReplayRecorder {
public:
    // `subStepTicks` and `offsetMs`: the director's sub-step (0: none) and the audio offset in
    // force, kept in the replay.
    void begin(std::vector<std::string> songRow, const Sha256::Digest& dataHash, const std::array<uint16_t, 3>& randomState,
               uint32_t subStepTicks = 0, int32_t offsetMs = 0);
    void tick();
    void touch(engine::TouchPhase phase, const std::vector<engine::Touch*>& touches);
    // Stops recording and returns the replay, the frame in progress included.
    Replay finish();
    [[nodiscard]] bool isRecording() const { return recording_; }
    // The random state the recording starts from, and replacing it (a ranked game's seed
    // that arrived before anything drew from the generator).
    [[nodiscard]] const std::array<uint16_t, 3>& randomState() const { return replay_.randomState; }
    void setRandomState(const std::array<uint16_t, 3>& randomState) { replay_.randomState = randomState; }

private:
    [[nodiscard]] bool tickedThisFrame() const;

    static constexpr size_t kReservedFrames = 60 * 60 * 4;
    Replay replay_;
    bool recording_ = false;
    bool ticked_ = false;
    unsigned long tickedFrame_ = 0;  // the director's frame number of the last tick
    double beganAt_ = 0;  // the director's total time when the recording began
};
