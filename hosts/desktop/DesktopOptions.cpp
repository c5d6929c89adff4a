#include "DesktopOptions.h"

#include <cstdio>

#include "CommandLine.h"
#include "engine/platform/HostSettings.h"

namespace {

constexpr int kMinimumSide = 16;
constexpr int kMaximumSide = 16384;

bool parseSize(const std::string& text, int& width, int& height) {
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &tail) != 2) return false;
    if (w < kMinimumSide || h < kMinimumSide || w > kMaximumSide || h > kMaximumSide) return false;
    width = w;
    height = h;
    return true;
}

// Keys the window keeps for itself: Back, full screen and the screenshot.
bool reservedKey(SDL_Scancode key) {
    return key == SDL_SCANCODE_ESCAPE || key == SDL_SCANCODE_BACKSPACE || key == SDL_SCANCODE_F11 ||
           key == SDL_SCANCODE_F12;
}

}  // namespace

bool DesktopOptions::parseKeys(const std::string& text, KeyFingers::Keys& keys, std::string& error) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) {
        error = "--keys needs two key names separated by a comma, got \"" + text + "\"";
        return false;
    }
    KeyFingers::Keys parsed{};
    const std::string names[] = {text.substr(0, comma), text.substr(comma + 1)};
    for (size_t i = 0; i < KeyFingers::kKeyCount; ++i) {
        parsed[i] = SDL_GetScancodeFromName(names[i].c_str());
        if (parsed[i] == SDL_SCANCODE_UNKNOWN) {
            error = "--keys: \"" + names[i] + "\" is not a key name (examples: Z, X, Space, Left Shift)";
            return false;
        }
        if (reservedKey(parsed[i])) {
            error = "--keys: " + names[i] + " is kept by the window (Back, full screen or screenshot)";
            return false;
        }
    }
    if (parsed[0] == parsed[1]) {
        error = "--keys needs two different keys, got \"" + text + "\"";
        return false;
    }
    keys = parsed;
    return true;
}

void DesktopOptions::addFlags(CommandLine& line) {
    line.add({"--size", "WxH", "the window's size in pixels (default 800x480, each side 16 to 16384)",
              [this](const std::string& value, std::string& error) {
                  if (parseSize(value, width, height)) return true;
                  error = "--size needs WIDTHxHEIGHT, got \"" + value + "\"";
                  return false;
              }});
    line.add({"--keys", "KEY,KEY", "the two keys that touch at the mouse cursor while held (default Z,X)",
              [this](const std::string& value, std::string& error) {
                  if (!parseKeys(value, fingerKeys, error)) return false;
                  engine::HostSettings::instance().runChoices().keys = value;
                  return true;
              }});
    line.add({"--seconds", "S", "close the window after S seconds", storeSeconds("--seconds", seconds)});
    line.add({"--screenshot", "T:FILE", "save the window at T seconds of the game's time, once every answer asked for has arrived, as a PNG file",
              appendTimedFile("--screenshot", screenshots), true});
    line.add({"--dump", "T:FILE", "write the state dump (JSON, docs/dump.md) T seconds after the window opened",
              appendTimedFile("--dump", dumps), true});
    line.add({"--stall", "T:S", "stop the window's thread for S seconds at T (the music plays on), to try stalls",
              [this](const std::string& value, std::string& error) {
                  const size_t colon = value.find(':');
                  Stall stall;
                  if (colon == std::string::npos || !parseSeconds(value.substr(0, colon), stall.time) ||
                      !parseSeconds(value.substr(colon + 1), stall.seconds) || stall.seconds > kMaxStallSeconds) {
                      error = "--stall needs T:S, seconds, S at most " + std::to_string(int(kMaxStallSeconds)) +
                              ", got \"" + value + "\"";
                      return false;
                  }
                  stalls.push_back(stall);
                  return true;
              },
              true});
    line.add({"--log-input", "", "print a line for every input the game gets", setSwitch(logInput, true)});
    line.add({"--log-frames", "", "print a line for every frame: its work and the time since the one before",
              setSwitch(logFrames, true)});
    line.add({"--replay", "FILE", "show the recorded game of FILE as it was played, its fingers drawn as markers",
              storeText(replayFile)});
    line.add({"--play", "SONG", "enter the play screen with SONG, as the song chooser would", storeText(playSong)});
    line.add({"--autoplay", "", "the built-in player plays every song the window reaches", setSwitch(autoplay, true)});
}
