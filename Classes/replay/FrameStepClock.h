#pragma once
// The frame steps a host that measures real time gives the game: whole ticks of
// Replay::kStepTicksPerSecond a second, the part of a tick left over carried into the next
// frame, so the game's clock never falls more than a tick behind the real clock while each
// step is a number a replay stores in a byte or two. A frame longer than the longest step (a
// stalled window) is cut to it and the time cut is dropped, so the menus do not jump ahead;
// while a song plays the host asks for the whole time instead (`catchUp`), which the director
// runs in sub-steps so the game is back with the music at once. Plain value, one per host
// loop.

class FrameStepClock {
public:
    // The longest stall passed on whole with `catchUp` (a process stopped for longer, in the
    // background or in a debugger, does not run minutes of game at once).
    static constexpr double kMaxCatchUpSeconds = 60;

    explicit FrameStepClock(double longestStepSeconds);

    // The step of a frame that came `realSeconds` after the one before; with `catchUp`, a
    // stall is not cut.
    float step(double realSeconds, bool catchUp = false);

private:
    double longestStep_;
    double carried_ = 0;  // real time not passed on yet, less than a tick
};
