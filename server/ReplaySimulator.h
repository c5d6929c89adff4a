#pragma once
// Checks grades by playing their replays again on a pool of game processes
// (ReplayCheckerPool): the game's play screen and notes run headless from the recorded
// random state, frame steps and touches, and the result they make must be the grade's.
//
// The request thread only bounds the field's size and decodes its base64url; the replay
// itself is decoded, held to ReplayRules and played in a checker's fork, so a hostile
// replay's cost and memory never stay in the server. When every checker is busy and the
// pool's waiting room is full the grade is answered 503 with Retry-After at once, and the
// request thread is free again.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "ReplayCheckerPool.h"
#include "ReplayVerifier.h"

namespace vonaro::server {

class SongCatalogue;

class ReplaySimulator : public ReplayVerifier {
public:
    static constexpr int kRetryAfterSeconds = 1;

    struct Settings {
        ReplayCheckerPool::Settings pool;
        bool allowAutoplay = false;
    };

    // Takes the SHA-256 of each song's game data file once, then starts the pool (throws
    // std::runtime_error when a checker cannot be started).
    ReplaySimulator(const SongCatalogue& catalogue, Settings settings);

    ReplayVerdict verify(std::string_view replayText, const Song& song, const Grade& grade,
                         const std::optional<GameSeed>& seed) override;

    [[nodiscard]] size_t checkers() const { return pool_.checkers(); }
    // Reports every check to `metrics` (ReplayCheckerPool::reportTo).
    void reportTo(Metrics& metrics) { pool_.reportTo(metrics); }

private:
    const SongCatalogue& catalogue_;
    bool allowAutoplay_;
    std::unordered_map<std::string, std::array<uint8_t, 32>> dataHashes_;  // by data file name
    ReplayCheckerPool pool_;
};

}  // namespace vonaro::server
