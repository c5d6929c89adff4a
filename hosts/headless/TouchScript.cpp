#include "TouchScript.h"

#include <fstream>
#include <sstream>

#include "FlagValues.h"
#include "engine/director/Director.h"
#include "engine/core/KeypadDispatcher.h"

namespace {

bool parsePhase(const std::string& word, engine::TouchPhase& phase) {
    if (word == "began") phase = engine::TouchPhase::Began;
    else if (word == "moved") phase = engine::TouchPhase::Moved;
    else if (word == "ended") phase = engine::TouchPhase::Ended;
    else if (word == "cancelled") phase = engine::TouchPhase::Cancelled;
    else return false;
    return true;
}

// The event of a line that is neither blank nor a comment; false when it has none.
bool parseEvent(const std::string& first, std::istringstream& fields, ScriptedTouch& touch) {
    std::string word;
    std::string rest;
    if (!parseSeconds(first, touch.time)) return false;
    if (!(fields >> word)) {
        touch.kind = ScriptedTouch::Kind::Nothing;
        return true;
    }
    if (word == "back") {
        touch.kind = ScriptedTouch::Kind::Back;
        return !(fields >> rest);
    }
    return (fields >> touch.point.id >> touch.point.view.x >> touch.point.view.y) && parsePhase(word, touch.phase) &&
           !(fields >> rest);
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
    for (int number = 1;; ++number) {
        switch (readLine(in, path, number, error)) {
            case LineRead::Ended: return true;
            case LineRead::Bad: return false;
            case LineRead::Event:
            case LineRead::Skipped: break;
        }
    }
}

TouchScript::LineRead TouchScript::readLine(std::istream& in, const std::string& path, int number,
                                            std::string& error) {
    char buffer[kMaxLineBytes + 1];
    if (!in.getline(buffer, sizeof buffer) && in.gcount() == 0) return LineRead::Ended;
    if (in.fail() && !in.eof()) {
        error = path + ":" + std::to_string(number) + ": line longer than the limit of " +
                std::to_string(kMaxLineBytes) + " bytes";
        return LineRead::Bad;
    }
    if (number > kMaxLines) {
        error = path + ": more than the limit of " + std::to_string(kMaxLines) + " lines";
        return LineRead::Bad;
    }
    const std::string line(buffer);
    std::istringstream fields(line);
    std::string first;
    if (!(fields >> first) || first[0] == '#') return LineRead::Skipped;
    ScriptedTouch touch;
    if (!parseEvent(first, fields, touch)) {
        error = path + ":" + std::to_string(number) +
                ": expected \"TIME began|moved|ended|cancelled ID X Y\", \"TIME back\" or \"TIME\", got \"" + line +
                "\"";
        return LineRead::Bad;
    }
    events_.push_back(touch);
    return LineRead::Event;
}

void TouchScript::follow(std::istream& in, const std::string& name) {
    stream_ = &in;
    streamName_ = name;
    streamLines_ = 0;
}

bool TouchScript::dispatchDue(double now, std::string& error) {
    for (;;) {
        while (next_ < events_.size() && events_[next_].time <= now + 1e-9) dispatch(events_[next_++], now);
        if (next_ < events_.size() || !stream_) return true;
        const LineRead read = readLine(*stream_, streamName_, ++streamLines_, error);
        if (read == LineRead::Ended || read == LineRead::Bad) stream_ = nullptr;
        if (read == LineRead::Bad) return false;
    }
}

void TouchScript::dispatch(const ScriptedTouch& touch, double now) {
    engine::Director* director = engine::Director::getInstance();
    switch (touch.kind) {
        case ScriptedTouch::Kind::Touch:
            if (exact_) director->queueTouches(touch.phase, {touch.point}, now - touch.time, true);
            else director->getTouchDispatcher()->handleTouchesInDesign(touch.phase, {touch.point});
            return;
        case ScriptedTouch::Kind::Back: director->getKeypadDispatcher()->dispatchBackClicked(); return;
        case ScriptedTouch::Kind::Nothing: return;
    }
}
