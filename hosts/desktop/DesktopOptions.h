#pragma once
// Command line of vonaro, the desktop window (`vonaro --help` prints it):
//   vonaro [--size WxH] [--keys KEY,KEY] [--seconds S] [--screenshot T:FILE]... [--log-input]
//          [--replay FILE] [--play SONG] [--autoplay] [--dump T:FILE]... [--stall T:S]... [--log-frames]
// plus the settings flags every host takes (hosts/common/SettingsFlags.h).
// Times are real seconds since the window opened. --log-input prints one line per input the
// game receives (touches with their design points, Back, background and foreground, size,
// full screen). --log-frames prints one line per frame ("frame N: W ms of work, S ms since
// the last"), to show that no frame waits (on the network or anything else). --keys names the two keys that press at the cursor as extra fingers (SDL key
// names, default Z,X). --play enters a packaged song's play screen (SONG as in
// hosts/common/SongArgument.h), at once or, with a game server, once the main menu has
// registered the player (SongStart); --autoplay lets the built-in player play it. Each game's
// result line ("result: ...") goes to standard output when its result panel shows. --dump
// writes the state dump (docs/dump.md) at T; --stall stops the window's thread for S seconds
// at T (the music plays on), as a slow picture or a window drag does.

#include <optional>
#include <string>
#include <vector>

#include "FlagValues.h"
#include "KeyFingers.h"

struct DesktopOptions {
    static constexpr int kDefaultWidth = 800;
    static constexpr int kDefaultHeight = 480;
    static constexpr double kMaxStallSeconds = 60;

    int width = kDefaultWidth;
    int height = kDefaultHeight;
    std::optional<double> seconds;  // close the window after this long
    std::vector<TimedFile> screenshots;
    std::vector<TimedFile> dumps;
    struct Stall {
        double time = 0;
        double seconds = 0;
    };
    std::vector<Stall> stalls;
    bool logInput = false;
    bool logFrames = false;  // a line per frame: its work and the time since the one before
    KeyFingers::Keys fingerKeys{SDL_SCANCODE_Z, SDL_SCANCODE_X};
    std::optional<std::string> replayFile;  // a recorded game to show instead of the game
    std::optional<std::string> playSong;    // as given; main turns it into a packaged song's name
    bool autoplay = false;

    // Adds this host's flags, each writing into this object (which must outlive `line`).
    // --keys is also the run's choice of keys in engine::HostSettings, over the kept ones.
    void addFlags(CommandLine& line);

    // "KEY,KEY": two different SDL key names ("Z", "Left Shift", "Space") that the window does
    // not keep for itself (Back, full screen, screenshot); false with `error` set otherwise.
    static bool parseKeys(const std::string& text, KeyFingers::Keys& keys, std::string& error);
};
