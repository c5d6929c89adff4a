#include "DesktopOptions.h"

#include <cstdio>

#include "CommandLine.h"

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

}  // namespace

void DesktopOptions::addFlags(CommandLine& line) {
    line.add({"--size", "WxH", "the window's size in pixels (default 800x480, each side 16 to 16384)",
              [this](const std::string& value, std::string& error) {
                  if (parseSize(value, width, height)) return true;
                  error = "--size needs WIDTHxHEIGHT, got \"" + value + "\"";
                  return false;
              }});
    line.add({"--seconds", "S", "close the window after S seconds", storeSeconds("--seconds", seconds)});
    line.add({"--screenshot", "T:FILE", "save the window T seconds after it opened as a PNG file",
              appendTimedFile("--screenshot", screenshots), true});
    line.add({"--log-input", "", "print a line for every input the game gets", setSwitch(logInput, true)});
}
