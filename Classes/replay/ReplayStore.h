#pragma once
// The replays of finished games, kept in the folder "replays/" of the data directory as
// numbered files ("0000000001.replay", ...). Saving one removes the oldest beyond the number
// kept, the user setting "replaysKept" (default 20; 0 keeps none). Saves are written in the
// background (ReplayStoreWriter) to the folder and with the setting of the moment they were
// asked; the readers here first wait for the saves asked before them.

#include <optional>
#include <string>
#include <vector>

#include "replay/Replay.h"

class ReplayStore {
public:
    static constexpr const char* kFolder = "replays/";
    static constexpr const char* kKeptKey = "replaysKept";
    static constexpr int kDefaultKept = 20;
    static constexpr int kMaxKept = 1000;

    // Queues the replay to be written as the newest file (a file that cannot be written is
    // logged); nothing when none is kept.
    static void save(const Replay& replay);
    // Returns once every replay saved so far is written.
    static void flush();
    // The kept files, oldest first.
    static std::vector<std::string> files();
    // The replay in `file` (any path), or none with `error` saying why it cannot be read.
    static std::optional<Replay> load(const std::string& file, std::string& error);
};
