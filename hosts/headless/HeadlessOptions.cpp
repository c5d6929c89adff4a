#include "HeadlessOptions.h"

namespace {

bool setFps(const std::string& text, int& fps, std::string& error) {
    long value = 0;
    if (!parseWholeNumber(text, 1, HeadlessOptions::kMaxFps, value)) {
        error = "--fps needs a whole number of frames a second from 1 to " + std::to_string(HeadlessOptions::kMaxFps) +
                ", got \"" + text + "\"";
        return false;
    }
    fps = static_cast<int>(value);
    return true;
}

bool setTouchTime(const std::string& text, bool& exact, std::string& error) {
    if (text != "frame" && text != "exact") {
        error = "--touch-time needs frame or exact, got \"" + text + "\"";
        return false;
    }
    exact = text == "exact";
    return true;
}

}  // namespace

void HeadlessOptions::addFlags(CommandLine& line) {
    line.add({"--play", "SONG", "enter the play screen with SONG, as the song chooser would", storeText(playSong)});
    line.add({"--autoplay", "", "the built-in player plays every song the run reaches", setSwitch(autoplay, true)});
    line.add({"--seconds", "S", "run S seconds of frames (default: until the result, at most 600)",
              storeSeconds("--seconds", seconds)});
    line.add({"--no-render", "", "draw nothing (faster; no screenshots)", setSwitch(render, false)});
    line.add({"--screenshot", "T:FILE", "save the frame at T seconds as a PNG file",
              appendTimedFile("--screenshot", screenshots), true});
    line.add({"--dump", "T:FILE", "write the state at T seconds as JSON: screen, scene tree, tables (docs/dump.md)",
              appendTimedFile("--dump", dumps), true});
    line.add({"--touches", "FILE",
              "replay touches, one a line: TIME began|moved|ended ID X Y (design points), TIME back (the Back "
              "key) or TIME (nothing); with FILE - they come from standard input as the run goes, the run "
              "waiting for each line and not for song downloads until the input ends",
              storeText(touchesFile)});
    line.add({"--timeline", "SONG", "print the timeline of SONG's game data (any game data file), one event a line, and exit",
              storeText(timelineSong)});
    line.add({"--replay", "FILE", "run the recorded game of FILE again without drawing and print its result line",
              storeText(replayFile)});
    line.add({"--fps", "N", "run fixed frames of 1/N s (default " + std::to_string(kDefaultFps) + ")",
              [this](const std::string& value, std::string& error) { return setFps(value, fps, error); }});
    line.add({"--touch-time", "frame|exact",
              "frame: a scripted touch is handled at the first frame after its time (default); exact: at its "
              "own time, in sub-steps of the frames, as the window and the phone do",
              [this](const std::string& value, std::string& error) { return setTouchTime(value, exactTouchTimes, error); }});
}

bool HeadlessOptions::consistent(std::string& error) const {
    if (!render && !screenshots.empty()) error = "--screenshot needs rendering; drop --no-render";
    return error.empty();
}
