#pragma once
// A recorded game: everything that decides the outcome of one game on the play screen, so
// that running the screen again with it gives the same result. The song row it was entered
// with, a hash of its game data file, the random generator's state when the screen was
// created, every frame's time step and every touch batch with the frame it arrived in.
// `encode` writes the versioned binary form of docs/replay.md (version 4: the body deflated,
// frame steps of whole ticks in a byte or two before compression, then the game's sub-step,
// the audio offset and each touch's own time); `decode` reads it back, and versions 2 and 3
// too, and refuses (with a message) anything malformed or past the bounds
// below. Plain values.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/TouchDispatcher.h"
#include "replay/Sha256.h"

struct ReplayTouch {
    uint32_t frame = 0;     // index of the frame it belongs to
    bool inFrame = false;   // arrived during that frame's update (else just before it)
    engine::TouchPhase phase = engine::TouchPhase::Began;
    std::vector<engine::TouchPoint> points;  // ids and design points
    // When the touch happened, in ticks (kStepTicksPerSecond) of the game's clock since the
    // recording began; 0 in replays of versions before 4, which do not hold it.
    int64_t timeTicks = 0;

    bool operator==(const ReplayTouch& other) const;
};

struct Replay {
    static constexpr uint16_t kVersion = 4;
    static constexpr uint16_t kOldestReadVersion = 2;
    // Frame steps that are whole ticks of this many a second cost a byte or two each (before
    // compression); FrameStepClock makes a host's measured steps so.
    static constexpr int kStepTicksPerSecond = 1024;
    // Bounds a decoded replay must keep (a hostile one is refused, never run without end).
    static constexpr size_t kMaxBytes = 4u << 20;  // of the file, and of its body inflated
    // One hour at 60 frames a second, or 7 minutes of the hosts' 1/512 s sub-steps.
    static constexpr uint32_t kMaxFrames = 60u * 60u * 60u;
    static constexpr uint32_t kMaxTouches = 1u << 20;
    static constexpr uint32_t kMaxPointsPerTouch = 16;
    static constexpr uint32_t kMaxRowFields = 64;
    static constexpr uint32_t kMaxFieldBytes = 1024;
    static constexpr float kMaxFrameSeconds = 10.f;

    std::vector<std::string> songRow;
    Sha256::Digest dataHash{};
    std::array<uint16_t, 3> randomState{};
    std::vector<float> frames;  // each frame's time step, in seconds
    std::vector<ReplayTouch> touches;  // in arrival order
    // The game's sub-step in ticks when its frames are sub-steps (0: one step a frame, and
    // every replay before version 4), and the audio offset it was played with.
    static constexpr uint32_t kMaxSubStepTicks = 64;
    static constexpr int32_t kMaxOffsetMs = 1000;
    uint32_t subStepTicks = 0;
    int32_t offsetMs = 0;

    [[nodiscard]] const std::string& songId() const;
    [[nodiscard]] std::string encode() const;
    // The replay in `bytes`, or none with `error` saying what is wrong.
    static std::optional<Replay> decode(const std::string& bytes, std::string& error);

    // The hash recorded for a game data file (SHA-256 of its bytes).
    static Sha256::Digest hashData(std::string_view bytes);
    // The 48-bit state of lrand48 without changing it, and setting it.
    static std::array<uint16_t, 3> randomGeneratorState();
    static void setRandomGeneratorState(const std::array<uint16_t, 3>& state);

    bool operator==(const Replay& other) const;
};
