#pragma once
// Touches replayed from a file, one event a line: `TIME began|moved|ended ID X Y`, time in
// seconds from launch and the location in design points. Blank lines and lines starting
// with '#' are skipped. A file with a line longer than kMaxLineBytes or more than kMaxLines
// lines is refused, so a hostile file costs neither much memory nor much time.

#include <istream>
#include <string>
#include <vector>

#include "engine/core/TouchDispatcher.h"

struct ScriptedTouch {
    double time = 0;
    engine::TouchPhase phase = engine::TouchPhase::Began;
    engine::TouchPoint point;
};

class TouchScript {
public:
    static constexpr size_t kMaxLineBytes = 1024;
    static constexpr int kMaxLines = 200000;

    // False with `error` naming the first bad line.
    bool load(const std::string& path, std::string& error);
    // The same for a script already open; `path` names it in the messages.
    bool read(std::istream& in, const std::string& path, std::string& error);
    // Dispatches every event due by `now`, in file order.
    void dispatchDue(double now);
    [[nodiscard]] bool finished() const { return next_ >= events_.size(); }
    [[nodiscard]] const std::vector<ScriptedTouch>& events() const { return events_; }

private:
    std::vector<ScriptedTouch> events_;
    size_t next_ = 0;
};
