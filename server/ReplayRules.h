#pragma once
// What a grade's replay must be before it is played again, checked in the replay checker's
// forked copy (so a hostile replay's memory never stays in the server): it names the grade's
// song and that song's game data file, carries the SHA-256 of the server's copy of the file,
// starts from the game ticket's seed (when the grade names one), holds at most kMaxFrames
// frames and no more touch batches than the song can use (kTouchesPerNote for each of its
// notes and kTouchesPerFrame in any frame), and, unless allowed, no touch of the built-in
// player (one sent from inside a frame's update). So a check costs at most what a real game
// of the song costs.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "replay/Replay.h"

namespace vonaro::server {

struct ReplayExpectation {
    std::string songId;
    std::string dataFile;
    std::string musicFile;
    std::array<uint8_t, 32> dataHash{};
    std::optional<std::array<uint16_t, 3>> seed;
    int64_t noteCeiling = 0;
    bool allowAutoplay = false;

    // As strings for the checker's channel, and back (none when malformed).
    [[nodiscard]] std::vector<std::string> fields() const;
    static std::optional<ReplayExpectation> fromFields(const std::vector<std::string>& fields);
};

struct ReplayRefusal {
    int status = 400;
    std::string reason;
};

class ReplayRules {
public:
    ReplayRules() = delete;

    // As many as a replay may record: an hour at 60 frames a second, 7 minutes of a window or
    // phone game's 1/512 s sub-steps (each recorded as a frame); longer than any song with
    // its count-down.
    static constexpr size_t kMaxFrames = Replay::kMaxFrames;
    // A note takes a touch down, its moves and a touch up; a slider or spinner held over many
    // frames takes a move each frame: 64 batches a note is far beyond any real game.
    static constexpr size_t kTouchesPerNote = 64;
    static constexpr size_t kTouchAllowance = 256;  // touches outside notes: pause, stray taps
    // A host delivers its touches once a frame, each finger's moves merged: a few a frame.
    static constexpr size_t kTouchesPerFrame = 16;

    // Why the replay is refused before it is played, or none.
    static std::optional<ReplayRefusal> refusal(const Replay& replay, const ReplayExpectation& expected);
};

}  // namespace vonaro::server
