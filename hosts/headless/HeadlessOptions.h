#pragma once
// Command line of vonaro-headless (`vonaro-headless --help` prints it):
//   vonaro-headless [--play SONG] [--autoplay] [--seconds S] [--no-render]
//                   [--screenshot T:FILE]... [--dump T:FILE]... [--touches FILE] [--timeline SONG]
//                   [--replay FILE] [--fps N] [--touch-time frame|exact]
// plus the settings flags every host takes (hosts/common/SettingsFlags.h). SONG is a packaged
// song's game data file name (night_train.dat) or a path to a game data file.

#include <optional>
#include <string>
#include <vector>

#include "FlagValues.h"

struct HeadlessOptions {
    std::optional<std::string> playSong;
    bool autoplay = false;  // the built-in player plays every song entered, by --play or by the screens
    std::optional<double> seconds;
    bool render = true;
    std::vector<TimedFile> screenshots;
    std::vector<TimedFile> dumps;  // state dumps (JSON, see docs/dump.md)
    std::optional<std::string> touchesFile;  // "-": standard input, read as the run goes
    std::optional<std::string> timelineSong;
    std::optional<std::string> replayFile;  // a recorded game to run again
    // The fixed frame rate, and whether a scripted touch is handled at the first frame after
    // its time (frame, as always) or at its own time in the director's sub-steps (exact).
    static constexpr int kDefaultFps = 60;
    static constexpr int kMaxFps = 1000;
    int fps = kDefaultFps;
    bool exactTouchTimes = false;

    // Adds this host's flags, each writing into this object (which must outlive `line`).
    void addFlags(CommandLine& line);
    // Checks the flags against each other once all are read; false with `error` set.
    [[nodiscard]] bool consistent(std::string& error) const;
};
