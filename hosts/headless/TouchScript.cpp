#include "TouchScript.h"

#include <fstream>
#include <sstream>

#include "FlagValues.h"
#include "engine/core/Director.h"

namespace {

bool parsePhase(const std::string& word, engine::TouchPhase& phase) {
    if (word == "began") phase = engine::TouchPhase::Began;
    else if (word == "moved") phase = engine::TouchPhase::Moved;
    else if (word == "ended") phase = engine::TouchPhase::Ended;
    else if (word == "cancelled") phase = engine::TouchPhase::Cancelled;
    else return false;
    return true;
}

}  // namespace

bool TouchScript::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read touches file \"" + path + "\"";
        return false;
    }
    return read(in, path, error);
}

bool TouchScript::read(std::istream& in, const std::string& path, std::string& error) {
    char buffer[kMaxLineBytes + 1];
    for (int number = 1; in.getline(buffer, sizeof buffer) || in.gcount() > 0; ++number) {
        if (in.fail() && !in.eof()) {
            error = path + ":" + std::to_string(number) + ": line longer than the limit of " +
                    std::to_string(kMaxLineBytes) + " bytes";
            return false;
        }
        if (number > kMaxLines) {
            error = path + ": more than the limit of " + std::to_string(kMaxLines) + " lines";
            return false;
        }
        const std::string line(buffer);
        std::istringstream fields(line);
        std::string first;
        if (!(fields >> first) || first[0] == '#') continue;
        ScriptedTouch touch;
        std::string phase;
        std::string rest;
        if (!parseSeconds(first, touch.time) || !(fields >> phase >> touch.point.id >> touch.point.view.x >> touch.point.view.y) ||
            !parsePhase(phase, touch.phase) || (fields >> rest)) {
            error = path + ":" + std::to_string(number) + ": expected \"TIME began|moved|ended ID X Y\", got \"" + line + "\"";
            return false;
        }
        events_.push_back(touch);
    }
    return true;
}

void TouchScript::dispatchDue(double now) {
    auto* dispatcher = engine::Director::getInstance()->getTouchDispatcher();
    while (next_ < events_.size() && events_[next_].time <= now + 1e-9) {
        const ScriptedTouch& t = events_[next_++];
        dispatcher->handleTouchesInDesign(t.phase, {t.point});
    }
}
