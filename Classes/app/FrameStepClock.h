#pragma once
// The frame steps a host that measures real time gives the game: whole ticks of
// Replay::kStepTicksPerSecond a second, the part of a tick left over carried into the next
// frame, so the game's clock never falls more than a tick behind the real clock while each
// step is a number a replay stores in a byte or two. A frame longer than the longest step (a
// stalled window) is cut to it and the time cut is dropped, so the game does not jump ahead.
// Touches are handled once a frame, so a tick (under a millisecond) is far finer than any
// timing the game can tell. Plain value, one per host loop.

class FrameStepClock {
public:
    explicit FrameStepClock(double longestStepSeconds);

    // The step of a frame that came `realSeconds` after the one before.
    float step(double realSeconds);

private:
    double longestStep_;
    double carried_ = 0;  // real time not passed on yet, less than a tick
};
