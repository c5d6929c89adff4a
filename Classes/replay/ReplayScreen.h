#pragma once
// The play screen as a replay played again sees it: GameScene implements it, so ReplayPlayback
// finds the screen among the entered scene's children and checks the game data it read
// without naming the play layer above it. Whether a game is being watched is process-wide:
// it is set before the screen is entered and read by the screen from its first frame (a
// watched game saves no grade and no replay and does not follow the music). Render thread only.

#include "replay/Sha256.h"

class ReplayScreen {
public:
    virtual ~ReplayScreen() = default;

    // Replay::hashData of the game data file the screen read.
    [[nodiscard]] virtual const Sha256::Digest& readDataHash() const = 0;

    static void setWatching(bool watching);
    [[nodiscard]] static bool isWatching();
};
