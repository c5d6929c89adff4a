#pragma once
// Timers keyed by (target, key). The scheduler holds a reference to every target that has
// a timer. Interval 0 runs every frame with that frame's dt; otherwise time accumulates and
// the timer fires once when it reaches the interval, with the accumulated time, then starts
// again from 0 — never a burst of catch-up calls. Scheduling and unscheduling from inside a
// timer callback is safe: removals are marked during the pass and compacted after it, and
// timers added during a pass first run in the next frame.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class ActionManager;

using TimerCallback = std::function<void(float dt)>;

class Scheduler {
public:
    static constexpr unsigned kRepeatForever = 0xFFFFFFFEu;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Adds or re-times the timer (target, key). `repeat` extra firings after the first
    // (kRepeatForever for no end); `delay` before the first firing.
    void schedule(Ref* target, const std::string& key, TimerCallback callback, float interval,
                  unsigned repeat = kRepeatForever, float delay = 0.f, bool paused = false);
    void unschedule(Ref* target, const std::string& key);
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();
    [[nodiscard]] bool isScheduled(Ref* target, const std::string& key) const;

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    [[nodiscard]] bool isTargetPaused(Ref* target) const;
    // Pauses every target that has a timer and returns the set that was paused by this call.
    std::set<Ref*> pauseAllTargets();
    void resumeTargets(const std::set<Ref*>& targets);

    // Runs the action manager first, then the timers in registration order.
    void update(float dt);

    void setActionManager(ActionManager* manager) { actionManager_ = manager; }
    void setTimeScale(float scale) { timeScale_ = scale; }

private:
    struct Timer {
        RefPtr<Ref> target;
        std::string key;
        TimerCallback callback;
        float interval = 0.f;
        double elapsed = 0.0;
        float delay = 0.f;
        bool delayDone = true;
        unsigned repeatsLeft = kRepeatForever;
        bool removed = false;
    };

    Timer* find(Ref* target, const std::string& key);
    const Timer* find(Ref* target, const std::string& key) const;
    void fire(Timer& timer, float dt);
    void compact();

    std::vector<Timer> timers_;
    std::vector<Timer> added_;       // scheduled during a pass; merged after it
    std::set<Ref*> pausedTargets_;
    ActionManager* actionManager_ = nullptr;
    float timeScale_ = 1.f;
    bool updating_ = false;
};

}  // namespace engine
