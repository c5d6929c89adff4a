#include "HeadlessOptions.h"

#include <cmath>
#include <cstdlib>

#include "engine/platform/Settings.h"

bool parseSeconds(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(out) && out >= 0;
}

bool HeadlessOptions::parse(const std::vector<std::string>& args, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--autoplay") {
            autoplay = true;
        } else if (arg == "--no-render") {
            render = false;
        } else if (arg == "--play") {
            if (!value(v)) return false;
            playSong = v;
        } else if (arg == "--seconds") {
            double s = 0;
            if (!value(v)) return false;
            if (!parseSeconds(v, s)) { error = "--seconds needs a number of seconds, got \"" + v + "\""; return false; }
            seconds = s;
        } else if (arg == "--screenshot" || arg == "--dump") {
            if (!value(v)) return false;
            const size_t colon = v.find(':');
            double t = 0;
            if (colon == std::string::npos || colon + 1 >= v.size() || !parseSeconds(v.substr(0, colon), t)) {
                error = arg + " needs TIME:FILE, got \"" + v + "\"";
                return false;
            }
            (arg == "--dump" ? dumps : screenshots).push_back({t, v.substr(colon + 1)});
        } else if (arg == "--touches") {
            if (!value(v)) return false;
            touchesFile = v;
        } else if (arg == "--replay") {
            if (!value(v)) return false;
            replayFile = v;
        } else if (arg == "--timeline") {
            if (!value(v)) return false;
            timelineFile = v;
        } else if (engine::Settings::isHostFlag(arg)) {
            error = arg + " needs a valid value";
            return false;
        } else {
            error = "unknown argument \"" + arg + "\"";
            return false;
        }
    }
    return true;
}
