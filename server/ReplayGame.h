#pragma once
// The game's play screen, headless, in this process: started once with the folders it reads
// (songs, pictures) and writes (settings), then plays replays to their result. Nothing is
// drawn, the audio is the null backend, there is no window. The game keeps its state in
// process-wide singletons, so a process holds one ReplayGame and plays one replay at a time;
// the replay checker (replay_checker_main.cpp) plays each replay in a forked copy of a
// process that has only started, so every check begins from the same clean game.

#include <optional>
#include <string>

#include "play/PlayResult.h"
#include "play/Replay.h"

namespace vonaro::server {

struct ReplayGameFolders {
    std::string songs;          // the song files (the catalogue's folder)
    std::string gameResources;  // the play screen's pictures
    std::string workDir;        // the game's own files (settings)
};

class ReplayGame {
public:
    ReplayGame() = delete;

    // Sets up the engine for headless play; call once, before play.
    static void start(const ReplayGameFolders& folders);
    // Plays `replay` to its result; none with `failure` set when the play screen refuses it
    // or its frames end first.
    static std::optional<ResultRecord> play(Replay replay, std::string& failure);
};

}  // namespace vonaro::server
