#pragma once
// The game's play screen, headless, in this process: the one door through which the server's
// replay checker plays a replay again. Started once with the folders it reads (songs,
// pictures) and writes (settings), then plays replays to their result. Nothing is drawn, the
// audio is the null backend, there is no window. The game keeps its state in process-wide
// singletons, so a process holds one HeadlessGame and plays one replay at a time; the replay
// checker (server/replay_checker_main.cpp) plays each replay in a forked copy of a process
// that has only started, so every check begins from the same clean game.

#include <optional>
#include <string>

#include "play/PlayResult.h"
#include "replay/Replay.h"

struct HeadlessGameFolders {
    std::string songs;          // the song files (the catalogue's folder)
    std::string gameResources;  // the play screen's pictures
    std::string workDir;        // the game's own files (settings)
};

class HeadlessGame {
public:
    HeadlessGame() = delete;

    // Sets up the engine and the screens for headless play; call once, before play.
    static void start(const HeadlessGameFolders& folders);
    // Plays `replay` of the song whose music file in the songs folder is `musicFile` (the
    // recorded row names the rest) to its result; none with `failure` set when the play
    // screen refuses it or its frames end first.
    static std::optional<PlayResult> play(Replay replay, const std::string& musicFile, std::string& failure);
};
