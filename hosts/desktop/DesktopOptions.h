#pragma once
// Command line of vonaro (the desktop window):
//   vonaro [--size WxH] [--seconds S] [--screenshot T:FILE]... [--log-input]
// plus the settings flags every host accepts (see engine/platform/Settings.h).
// Times are real seconds since the window opened. --log-input prints one line per input the
// game receives (touches with their design points, Back, background and foreground).

#include <optional>
#include <string>
#include <vector>

struct DesktopScreenshot {
    double time = 0;
    std::string file;
};

struct DesktopOptions {
    static constexpr int kDefaultWidth = 800;
    static constexpr int kDefaultHeight = 480;

    int width = kDefaultWidth;
    int height = kDefaultHeight;
    std::optional<double> seconds;  // close the window after this long
    std::vector<DesktopScreenshot> screenshots;
    bool logInput = false;

    // Parses the arguments left after the settings flags; false with `error` set when one
    // is unknown or malformed.
    bool parse(const std::vector<std::string>& args, std::string& error);
};
