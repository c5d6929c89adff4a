#pragma once
// Decides whether a submitted grade is the result of the replay sent with it. The API
// handler asks it for every grade that carries a replay; ReplaySimulator is the one that
// plays the replay again with the game's own play screen. Called from many request threads
// at once, never while a storage call is under way.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vonaro::server {

struct Grade;
struct Song;

// The 48-bit state of the game's random generator that a game's note placement starts from
// (Replay::randomState): a game ticket's seed.
using GameSeed = std::array<uint16_t, 3>;

struct ReplayVerdict {
    int status = 200;    // 200 when the grade is the replay's result, else the HTTP refusal
    std::string reason;  // one line, when refused
    int retryAfterSeconds = 0;  // with 503: when to send the grade again

    [[nodiscard]] bool accepted() const { return status == 200; }
};

class ReplayVerifier {
public:
    virtual ~ReplayVerifier() = default;
    // `replayText` is the form field as sent (ReplayText), `song` the catalogue's song of the
    // grade, `seed` the seed of the game ticket the grade names (none: any recorded seed).
    virtual ReplayVerdict verify(std::string_view replayText, const Song& song, const Grade& grade,
                                 const std::optional<GameSeed>& seed) = 0;
};

}  // namespace vonaro::server
