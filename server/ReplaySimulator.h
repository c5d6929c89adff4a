#pragma once
// Checks grades by playing their replays again on a pool of game processes
// (ReplayCheckerPool): the game's play screen and notes run headless from the recorded
// random state, frame steps and touches, and the result they make must be the grade's.
//
// Before any game runs, in the request's own thread, the replay must decode within its
// bounds, name the grade's song and its game data file, carry the SHA-256 of the server's own
// copy of that file (taken once at start), start from the game ticket's seed, hold at most
// kMaxFrames frames and no more touch batches than the song can use (kTouchesPerNote for each
// of its notes and kTouchesPerFrame in any frame), and, unless `allowAutoplay`, hold no touch
// of the built-in player (one sent from inside a frame's update). So a check costs at most
// what a real game of the song costs. When more than the pool's waiting room is queued the
// grade is answered 503 with Retry-After at once, and the request thread is free again.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "ReplayCheckerPool.h"
#include "ReplayVerifier.h"

namespace vonaro::server {

class SongCatalogue;

class ReplaySimulator : public ReplayVerifier {
public:
    // About 25 minutes at 60 frames a second, 10 at 144: longer than any song with its
    // count-down.
    static constexpr size_t kMaxFrames = 90000;
    // A note takes a touch down, its moves and a touch up; a slider or spinner held over many
    // frames takes a move each frame: 64 batches a note is far beyond any real game.
    static constexpr size_t kTouchesPerNote = 64;
    static constexpr size_t kTouchAllowance = 256;  // touches outside notes: menus, stray taps
    // A host delivers its touches once a frame, each finger's moves merged: a few a frame.
    static constexpr size_t kTouchesPerFrame = 16;
    static constexpr int kRetryAfterSeconds = 1;

    struct Settings {
        ReplayCheckerPool::Settings pool;
        bool allowAutoplay = false;
    };

    ReplaySimulator(const SongCatalogue& catalogue, Settings settings);

    ReplayVerdict verify(std::string_view replayText, const Song& song, const Grade& grade,
                         const std::optional<GameSeed>& seed) override;

    [[nodiscard]] size_t checkers() const { return pool_.checkers(); }

private:
    const SongCatalogue& catalogue_;
    bool allowAutoplay_;
    std::unordered_map<std::string, std::array<uint8_t, 32>> dataHashes_;  // by data file name
    ReplayCheckerPool pool_;
};

}  // namespace vonaro::server
