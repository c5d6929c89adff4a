#pragma once
// The play screen's recording hooks: a ReplayRecorder begun with the director's sub-step and
// the audio offset in force, fed each update's step by an every-frame timer on the screen
// (which never asks for an update of its own) and the touch batches the dispatcher accepts
// while the screen runs. The screen calls `begin` at its creation step, `observe` on entering
// and `forget` on leaving (so no dispatcher holds a screen that is gone), and `finish` when
// its result is made. Render thread only; one per play screen, which outlives it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "replay/Replay.h"
#include "replay/ReplayRecorder.h"

namespace engine { class Node; }

class PlayRecording {
public:
    // Starts a new recording of `screen`'s game; observes its touches at once while it runs.
    void begin(engine::Node& screen, std::vector<std::string> songRow, const Sha256::Digest& dataHash,
               const std::array<uint16_t, 3>& randomState);
    void observe(engine::Node& screen);
    void forget(engine::Node& screen);
    // The replay when a game was being recorded (recording stops), else none. `keep`: also
    // saved in the data folder (ReplayStore).
    std::optional<Replay> finish(bool keep);
    // The hash of a game data file's bytes as a replay names it (zeros when it cannot be read).
    static Sha256::Digest hashFile(const std::string& path);

    [[nodiscard]] ReplayRecorder& recorder() { return recorder_; }

private:
    ReplayRecorder recorder_;
};
