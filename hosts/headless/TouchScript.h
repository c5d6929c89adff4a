#pragma once
// Touches replayed from a file, one event a line: `TIME began|moved|ended|cancelled ID X Y`,
// time in seconds from launch and the location in design points, `TIME back` for the Back
// key, or `TIME` alone, which does nothing (a stream's writer lets the run go on to TIME
// with it). Blank lines and lines starting with '#' are skipped. A file with a line longer
// than kMaxLineBytes or more than kMaxLines lines is refused, so a hostile file costs
// neither much memory nor much time.
//
// A script can also follow a stream (standard input) as the run goes: each line is read
// when the run needs it to know whether the next frame may pass, so the writer of the
// stream decides when each event comes, for example once something outside the game has
// happened. The run waits for it; the end of the stream ends the script.

#include <istream>
#include <string>
#include <vector>

#include "engine/core/TouchDispatcher.h"

struct ScriptedTouch {
    enum class Kind { Touch, Back, Nothing };
    double time = 0;
    Kind kind = Kind::Touch;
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
    // Exact: each touch is queued on the director with its own time (handled in the sub-step
    // it falls in); otherwise (the default) dispatched at the frame dispatchDue is called for.
    void setExactTimes(bool exact) { exact_ = exact; }
    // Follows `in` from now on: its lines are read by dispatchDue as the run needs them.
    // `in` must outlive the script's use; `name` names it in the messages.
    void follow(std::istream& in, const std::string& name);
    // Dispatches every event due by `now`, in script order (with exact times, `now` is the end
    // of the coming frame). A followed stream is first read
    // (waiting for it) until it holds an event after `now` or has ended. False with `error`
    // for a bad line of the stream, which then is no longer followed.
    bool dispatchDue(double now, std::string& error);
    // True while a followed stream has not ended.
    [[nodiscard]] bool following() const { return stream_ != nullptr; }
    [[nodiscard]] bool finished() const { return next_ >= events_.size() && !following(); }
    [[nodiscard]] const std::vector<ScriptedTouch>& events() const { return events_; }

private:
    enum class LineRead { Event, Skipped, Ended, Bad };
    // Reads one line of `in` (number `number` of `path`), appending its event if it has one.
    LineRead readLine(std::istream& in, const std::string& path, int number, std::string& error);
    void dispatch(const ScriptedTouch& touch, double now);

    std::vector<ScriptedTouch> events_;
    size_t next_ = 0;
    std::istream* stream_ = nullptr;
    std::string streamName_;
    int streamLines_ = 0;
    bool exact_ = false;
};
