#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"

namespace engine {
namespace {
// Float accumulation of 1/60 s steps lands a hair below whole intervals; count those as reached.
constexpr double kIntervalTolerance = 1e-5;
}  // namespace

Scheduler::Scheduler() = default;

// Drops what is still scheduled, so targets are released while the scheduler is whole.
Scheduler::~Scheduler() { unscheduleAll(); }

Scheduler::Timer* Scheduler::find(Ref* target, const std::string& key) {
    if (states_.count(target) == 0) return nullptr;
    for (auto* list : {&timers_, &added_})
        for (Timer& t : *list)
            if (!t.removed && t.target.get() == target && t.key == key) return &t;
    return nullptr;
}

const Scheduler::Timer* Scheduler::find(Ref* target, const std::string& key) const {
    return const_cast<Scheduler*>(this)->find(target, key);
}

void Scheduler::schedule(Ref* target, const std::string& key, TimerCallback callback, float interval,
                         unsigned repeat, float delay, bool paused) {
    if (!target || !callback) {
        log("Scheduler::schedule: \"%s\" without %s ignored", key.c_str(), target ? "callback" : "target");
        return;
    }
    if (Timer* existing = find(target, key)) {
        existing->interval = interval;
        existing->repeatsLeft = repeat;
        if (existing == firing_) {
            pendingCallback_ = std::move(callback);
            hasPendingCallback_ = true;
        } else {
            existing->callback = std::move(callback);
        }
        return;
    }
    auto [it, inserted] = states_.try_emplace(target);
    if (inserted) it->second.paused = paused;
    ++it->second.timers;
    Timer t;
    t.target.reset(target);
    t.state = &it->second;
    t.key = key;
    t.callback = std::move(callback);
    t.interval = interval;
    t.delay = delay;
    t.delayDone = delay <= 0.f;
    t.repeatsLeft = repeat;
    (updating_ ? added_ : timers_).push_back(std::move(t));
}

void Scheduler::markRemoved(Timer& timer) {
    timer.removed = true;
    ++removedCount_;
}

void Scheduler::unschedule(Ref* target, const std::string& key) {
    if (Timer* t = find(target, key)) markRemoved(*t);
    compactIfIdle();
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    if (states_.count(target) == 0) return;
    for (auto* list : {&timers_, &added_})
        for (Timer& t : *list)
            if (!t.removed && t.target.get() == target) markRemoved(t);
    compactIfIdle();
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&timers_, &added_})
        for (Timer& t : *list)
            if (!t.removed) markRemoved(t);
    compactIfIdle();
}

void Scheduler::setWakeUp(Ref* target, const std::string& key, std::function<double()> secondsToDue) {
    if (Timer* t = find(target, key)) t->wakeUp = std::move(secondsToDue);
}

void Scheduler::setRunsAlone(Ref* target, const std::string& key) {
    Timer* t = find(target, key);
    if (!t || !(t->interval > 0.f)) {
        log("Scheduler::setRunsAlone: \"%s\" is %s; left as it is", key.c_str(), t ? "an every-frame timer" : "not scheduled");
        return;
    }
    t->alone = true;
}

double Scheduler::secondsToFiring(const Timer& timer) {
    if (!timer.delayDone) return static_cast<double>(timer.delay) - kIntervalTolerance - timer.elapsed;
    if (timer.interval > 0.f) return static_cast<double>(timer.interval) - kIntervalTolerance - timer.elapsed;
    return timer.wakeUp ? timer.wakeUp() : 0.0;
}

double Scheduler::secondsToNextEvent() const {
    if (!(timeScale_ > 0.f)) return std::numeric_limits<double>::infinity();  // time stands still
    double soonest = actionEvents_ ? actionEvents_() : actionPass_ ? 0.0 : std::numeric_limits<double>::infinity();
    for (const auto* list : {&timers_, &added_})
        for (const Timer& t : *list) {
            if (soonest <= 0) return 0;
            if (t.removed || t.state->paused || runsAlone(t)) continue;
            soonest = std::min(soonest, secondsToFiring(t));
        }
    return soonest / static_cast<double>(timeScale_);
}

bool Scheduler::isScheduled(Ref* target, const std::string& key) const { return find(target, key) != nullptr; }

void Scheduler::pauseTarget(Ref* target) {
    if (auto it = states_.find(target); it != states_.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    if (auto it = states_.find(target); it != states_.end()) it->second.paused = false;
}

bool Scheduler::isTargetPaused(Ref* target) const {
    auto it = states_.find(target);
    return it != states_.end() && it->second.paused;
}

std::set<Ref*> Scheduler::pauseAllTargets() {
    std::set<Ref*> paused;
    for (auto& [target, state] : states_)
        if (!state.paused) {
            state.paused = true;
            paused.insert(target);
        }
    return paused;
}

void Scheduler::resumeTargets(const std::set<Ref*>& targets) {
    for (Ref* t : targets) resumeTarget(t);
}

void Scheduler::fire(Timer& timer, float dt) {
    // The repeat count is settled before the call, so a callback that re-schedules its own
    // key sets fresh values, and one whose last firing this is may schedule it anew.
    if (timer.repeatsLeft != kRepeatForever) {
        if (timer.repeatsLeft == 0) markRemoved(timer);
        else --timer.repeatsLeft;
    }
    // The timer (and so its target and callback) stays in timers_ until compact() after the
    // pass, whatever the callback unschedules or removes.
    firing_ = &timer;
    timer.callback(dt);
    firing_ = nullptr;
    if (hasPendingCallback_) {
        timer.callback = std::move(pendingCallback_);
        pendingCallback_ = nullptr;
        hasPendingCallback_ = false;
    }
}

void Scheduler::advance(Timer& timer, double seconds) {
    timer.elapsed += seconds;
    const double due = static_cast<double>(timer.delayDone ? timer.interval : timer.delay);
    if (timer.elapsed + kIntervalTolerance < due) return;
    const float accumulated = static_cast<float>(timer.elapsed);
    timer.elapsed = 0.0;
    timer.delayDone = true;
    fire(timer, accumulated);
}

unsigned long Scheduler::stepsToFiring(const Timer& timer, double step) {
    const double due = static_cast<double>(timer.delayDone ? timer.interval : timer.delay);
    const auto reached = [&](double steps) { return timer.elapsed + steps * step + kIntervalTolerance >= due; };
    constexpr double kMost = static_cast<double>(std::numeric_limits<unsigned long>::max() / 2);
    double steps = std::clamp(std::ceil((due - kIntervalTolerance - timer.elapsed) / step), 1.0, kMost);
    // The division may round either way; the test advance() makes settles it.
    while (steps > 1 && reached(steps - 1)) --steps;
    while (!reached(steps) && steps < kMost) ++steps;
    return static_cast<unsigned long>(steps);
}

unsigned long Scheduler::firingWithin(const Timer& timer, double step, unsigned long steps) {
    const double due = static_cast<double>(timer.delayDone ? timer.interval : timer.delay);
    const bool fires = timer.elapsed + static_cast<double>(steps) * step + kIntervalTolerance >= due;
    return fires ? stepsToFiring(timer, step) : steps + 1;
}

void Scheduler::catchUpAloneTimers(double step, unsigned long steps) {
    aloneTimers_.clear();
    for (size_t i = 0; i < timers_.size(); ++i)
        if (!timers_[i].removed && !timers_[i].state->paused && runsAlone(timers_[i]))
            aloneTimers_.push_back({i, 0, firingWithin(timers_[i], step, steps)});
    // From firing to firing: at each sub-step that holds one, the timers due there fire in
    // registration order, each with the time it gathered since its own last firing.
    for (;;) {
        unsigned long next = steps + 1;
        for (const AloneTimer& a : aloneTimers_)
            if (!timers_[a.index].removed) next = std::min(next, a.firesAt);
        if (next > steps) break;
        for (AloneTimer& a : aloneTimers_) {
            Timer& t = timers_[a.index];
            if (t.removed || a.firesAt != next) continue;
            advance(t, static_cast<double>(next - a.at) * step);
            a.at = next;
            a.firesAt = next + firingWithin(t, step, steps - next);
        }
    }
    for (const AloneTimer& a : aloneTimers_)
        if (Timer& t = timers_[a.index]; !t.removed) t.elapsed += static_cast<double>(steps - a.at) * step;
}

void Scheduler::update(float dt, unsigned long subSteps) {
    dt *= timeScale_;
    // Timers scheduled from action callbacks wait for the next frame too.
    updating_ = true;
    const float lastStep = subSteps > 1 ? dt / static_cast<float>(subSteps) : dt;
    if (subSteps > 1 && lastStep > 0.f) catchUpAloneTimers(static_cast<double>(lastStep), subSteps - 1);
    if (actionPass_) actionPass_(dt);
    // timers_ does not grow during the pass (new timers go to added_), so references stay valid.
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer& t = timers_[i];
        if (t.removed || t.state->paused) continue;
        advance(t, static_cast<double>(runsAlone(t) ? lastStep : dt));
    }
    updating_ = false;
    compact();
}

void Scheduler::compactIfIdle() {
    if (!updating_) compact();
}

// Moves a marked timer to the graveyard and ends its target's state with its last timer.
void Scheduler::retire(Timer& timer) {
    if (--timer.state->timers == 0) states_.erase(timer.target.get());
    graveyard_.push_back(std::move(timer));
}

void Scheduler::compact() {
    if (removedCount_ == 0 && added_.empty()) return;
    removedCount_ = 0;
    // Marked timers move to the graveyard and the rest close up, with no reference released;
    // only then are the dropped ones released, since a target freed here may call back in.
    size_t kept = 0;
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer& t = timers_[i];
        if (t.removed) {
            retire(t);
        } else {
            if (kept != i) timers_[kept] = std::move(t);
            ++kept;
        }
    }
    timers_.erase(timers_.begin() + static_cast<std::ptrdiff_t>(kept), timers_.end());
    for (Timer& t : added_) {
        if (t.removed) retire(t);
        else timers_.push_back(std::move(t));
    }
    added_.clear();
    while (!graveyard_.empty()) {
        Timer dead = std::move(graveyard_.back());
        graveyard_.pop_back();
    }
}

}  // namespace engine
