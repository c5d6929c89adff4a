#pragma once
// Command line of vonaro-headless:
//   vonaro-headless [--play SONG] [--autoplay] [--seconds S] [--no-render]
//                   [--screenshot T:FILE]... [--dump T:FILE]... [--touches FILE] [--timeline DATAFILE]
//                   [--replay FILE]
// plus the settings flags every host accepts (see engine/platform/Settings.h).

#include <optional>
#include <string>
#include <vector>

struct ScreenshotRequest {
    double time = 0;
    std::string file;
};
// A state dump (JSON, see docs/dump.md) to write at a time.
using DumpRequest = ScreenshotRequest;

// A finite, non-negative number of seconds written wholly as a number ("1.5", not "1.5s").
bool parseSeconds(const std::string& text, double& out);

struct HeadlessOptions {
    std::optional<std::string> playSong;
    bool autoplay = false;  // the built-in player plays every song entered, by --play or by the screens
    std::optional<double> seconds;
    bool render = true;
    std::vector<ScreenshotRequest> screenshots;
    std::vector<DumpRequest> dumps;
    std::optional<std::string> touchesFile;
    std::optional<std::string> timelineFile;
    std::optional<std::string> replayFile;  // a recorded game to run again

    // Parses the arguments that remain after the settings flags; false with `error` set
    // when an argument is unknown or malformed.
    bool parse(const std::vector<std::string>& args, std::string& error);
};
