#pragma once
// Timers keyed by (target, key), run in registration order. The scheduler holds a reference
// to every target that has a timer. Interval 0 runs every frame with that frame's dt;
// otherwise time accumulates and the timer fires once when it reaches the interval, with
// the accumulated time as dt, then starts again from 0 — never a burst of catch-up calls.
// Scheduling and unscheduling from inside a callback is safe: removals are marked during
// the frame's update and compacted after it; timers added during it (from timer or action
// callbacks) first run in the next frame; a timer re-scheduled from inside its own callback
// takes its new callback once the call returns.
//
// Pausing is per target and lives as long as the target has timers: pausing a target
// without timers does nothing, a target's first timer takes the `paused` flag given with
// it, later ones join the target's state. So a freed target's address never leaves a later
// object paused. A frame allocates nothing unless timers were added or removed.
//
// Events: `secondsToNextEvent` says how long updates may run before anything but smooth
// motion happens (a timer's firing, an action's event, an every-frame timer's wake-up), so
// the director can merge the sub-steps before it into one update: on a grid whose steps sum
// exactly, that gives the state stepping one by one gives.
//
// Timers that run alone (`setRunsAlone`) are no such event: a merged update of n sub-steps
// (`update(dt, n)`) first brings them through its first n - 1 sub-steps, firing each at the
// sub-step and with the dt it would have had stepping one by one (in sub-step order, and in
// registration order within a sub-step), then runs the actions and every timer as usual, the
// ones that run alone for the last sub-step only. So what such a timer does is exactly what
// stepping one by one does wherever the rest of the game can see it: before the actions of any
// update, after its timers, and at the frame's end.

#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

using TimerCallback = std::function<void(float dt)>;

class Scheduler {
public:
    static constexpr unsigned kRepeatForever = 0xFFFFFFFEu;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Adds the timer (target, key), or re-times an existing one (new callback, interval and
    // repeat; its accumulated time is kept). `repeat` extra firings after the first
    // (kRepeatForever for no end); `delay` before the first firing.
    void schedule(Ref* target, const std::string& key, TimerCallback callback, float interval,
                  unsigned repeat = kRepeatForever, float delay = 0.f, bool paused = false);
    void unschedule(Ref* target, const std::string& key);
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();
    [[nodiscard]] bool isScheduled(Ref* target, const std::string& key) const;
    // For an every-frame timer (interval 0): how long after the last update it has something
    // to do of its own (infinity: never; it runs in every update all the same, with the time
    // since its last run). Without one it counts as having something to do in every update.
    // A timer that is not scheduled is left alone.
    void setWakeUp(Ref* target, const std::string& key, std::function<double()> secondsToDue);
    // Declares the interval timer (target, key) one that runs alone: its callback reads nothing
    // an action or a timer that does not run alone changes, and writes nothing they read (an
    // action may set the same value outright: the later writer wins, as stepping one by one);
    // it schedules nothing and runs no action, and may unschedule itself. Merged sub-steps then
    // run through its firings (see above). Kept while the timer is scheduled, re-timing
    // included; an every-frame timer or one that is not scheduled is left as it is (logged).
    void setRunsAlone(Ref* target, const std::string& key);

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    [[nodiscard]] bool isTargetPaused(Ref* target) const;
    // True while `target` has timers (ones unscheduled during an update count until it ends).
    [[nodiscard]] bool hasTimers(Ref* target) const { return states_.count(target) > 0; }
    // Pauses every target that has a timer and returns the set that was paused by this call
    // (targets paused before are not in it, so resuming the set leaves them paused).
    std::set<Ref*> pauseAllTargets();
    void resumeTargets(const std::set<Ref*>& targets);

    // Runs the action pass first, then the timers in registration order. `subSteps` above 1:
    // dt is that many equal merged sub-steps, through whose first subSteps - 1 the timers that
    // run alone are brought before the action pass.
    void update(float dt, unsigned long subSteps = 1);

    // What runs before the timers in every update, with the scaled dt: the Stage's action
    // manager pass, and how long it runs before its next event (none: every update).
    void setActionPass(TimerCallback pass, std::function<double()> secondsToNextEvent = {}) {
        actionPass_ = std::move(pass);
        actionEvents_ = std::move(secondsToNextEvent);
    }
    // How long from now updates run before the next event of the actions or timers (0: the
    // next update may hold one; infinity: none is coming), in unscaled seconds. Timers that
    // run alone are not counted: merged updates run through their firings.
    [[nodiscard]] double secondsToNextEvent() const;
    void setTimeScale(float scale) { timeScale_ = scale; }
    // True while update() runs (actions and timers): what happens now is part of a frame.
    [[nodiscard]] bool isUpdating() const { return updating_; }

private:
    struct TargetState {
        bool paused = false;
        size_t timers = 0;  // timers in timers_ and added_ for this target, marked ones included
    };
    struct Timer {
        RefPtr<Ref> target;
        TargetState* state = nullptr;  // owned by states_; lives while timers refer to it
        std::string key;
        TimerCallback callback;
        std::function<double()> wakeUp;  // every-frame timers only; see setWakeUp
        float interval = 0.f;
        float delay = 0.f;
        double elapsed = 0.0;
        unsigned repeatsLeft = kRepeatForever;
        bool delayDone = true;
        bool removed = false;
        bool alone = false;  // see setRunsAlone; counts only while interval > 0
    };

    Timer* find(Ref* target, const std::string& key);
    const Timer* find(Ref* target, const std::string& key) const;
    void markRemoved(Timer& timer);
    void fire(Timer& timer, float dt);
    // Adds `seconds` to the timer's time and fires it when that reaches its delay or interval.
    void advance(Timer& timer, double seconds);
    [[nodiscard]] static bool runsAlone(const Timer& timer) { return timer.alone && timer.interval > 0.f; }
    // The sub-steps of `step` seconds after which advance() would fire the timer: at least 1.
    [[nodiscard]] static unsigned long stepsToFiring(const Timer& timer, double step);
    // stepsToFiring when the timer fires within `steps` sub-steps, else steps + 1.
    [[nodiscard]] static unsigned long firingWithin(const Timer& timer, double step, unsigned long steps);
    // Brings the timers that run alone through `steps` sub-steps of `step` seconds, in order.
    void catchUpAloneTimers(double step, unsigned long steps);
    [[nodiscard]] static double secondsToFiring(const Timer& timer);
    void compactIfIdle();
    void compact();
    void retire(Timer& timer);

    std::vector<Timer> timers_;
    std::vector<Timer> added_;      // scheduled during a pass; merged after it
    std::vector<Timer> graveyard_;  // dropped timers, released after the lists are consistent
    std::unordered_map<Ref*, TargetState> states_;
    struct AloneTimer {
        size_t index;           // in timers_
        unsigned long at;       // the sub-step its time has been brought to
        unsigned long firesAt;  // the sub-step of its next firing
    };
    std::vector<AloneTimer> aloneTimers_;  // catchUpAloneTimers' list, kept so a frame allocates nothing
    Timer* firing_ = nullptr;       // the timer whose callback is running
    TimerCallback pendingCallback_; // its replacement, when re-scheduled from inside the call
    bool hasPendingCallback_ = false;
    TimerCallback actionPass_;
    std::function<double()> actionEvents_;
    size_t removedCount_ = 0;
    float timeScale_ = 1.f;
    bool updating_ = false;
};

}  // namespace engine
