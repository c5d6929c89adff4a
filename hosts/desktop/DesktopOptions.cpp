#include "DesktopOptions.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kMinimumSide = 16;
constexpr int kMaximumSide = 16384;

bool parseSeconds(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && out >= 0;
}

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

bool DesktopOptions::parse(const std::vector<std::string>& args, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--log-input") {
            logInput = true;
            continue;
        }
        if (arg != "--size" && arg != "--seconds" && arg != "--screenshot") {
            error = "unknown argument \"" + arg + "\"";
            return false;
        }
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        if (arg == "--size") {
            if (!parseSize(value, width, height)) {
                error = "--size needs WIDTHxHEIGHT, got \"" + value + "\"";
                return false;
            }
        } else if (arg == "--seconds") {
            double s = 0;
            if (!parseSeconds(value, s)) {
                error = "--seconds needs a number of seconds, got \"" + value + "\"";
                return false;
            }
            seconds = s;
        } else {
            const size_t colon = value.find(':');
            double t = 0;
            if (colon == std::string::npos || colon + 1 >= value.size() || !parseSeconds(value.substr(0, colon), t)) {
                error = "--screenshot needs TIME:FILE, got \"" + value + "\"";
                return false;
            }
            screenshots.push_back({t, value.substr(colon + 1)});
        }
    }
    return true;
}
