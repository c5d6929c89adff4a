#pragma once
// The replays of finished games, kept in the folder "replays/" of the data directory as
// numbered files ("0000000001.replay", ...). Saving one removes the oldest beyond the number
// kept, the user setting "replaysKept" (default 20; 0 keeps none). Stateless.

#include <optional>
#include <string>
#include <vector>

#include "play/Replay.h"

class ReplayStore {
public:
    static constexpr const char* kFolder = "replays/";
    static constexpr const char* kKeptKey = "replaysKept";
    static constexpr int kDefaultKept = 20;
    static constexpr int kMaxKept = 1000;

    // Writes the replay as the newest file; its path, or empty (logged) when it cannot be written
    // or none is kept.
    static std::string save(const Replay& replay);
    // The kept files, oldest first.
    static std::vector<std::string> files();
    // The replay in `file` (any path), or none with `error` saying why it cannot be read.
    static std::optional<Replay> load(const std::string& file, std::string& error);
};
