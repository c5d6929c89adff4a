#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/actions/ActionManager.h"

namespace engine {
namespace {
// Float accumulation of 1/60 s steps lands a hair below whole intervals; count those as reached.
constexpr double kIntervalTolerance = 1e-5;
}  // namespace

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::Timer* Scheduler::find(Ref* target, const std::string& key) {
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
    if (!target || !callback) return;
    if (Timer* existing = find(target, key)) {
        existing->interval = interval;
        existing->callback = std::move(callback);
        existing->repeatsLeft = repeat;
        return;
    }
    Timer t;
    t.target = target;
    t.key = key;
    t.callback = std::move(callback);
    t.interval = interval;
    t.delay = delay;
    t.delayDone = delay <= 0.f;
    t.repeatsLeft = repeat;
    if (paused) pausedTargets_.insert(target);
    (updating_ ? added_ : timers_).push_back(std::move(t));
}

void Scheduler::unschedule(Ref* target, const std::string& key) {
    if (Timer* t = find(target, key)) t->removed = true;
    if (!updating_) compact();
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    for (auto* list : {&timers_, &added_})
        for (Timer& t : *list)
            if (t.target.get() == target) t.removed = true;
    pausedTargets_.erase(target);
    if (!updating_) compact();
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&timers_, &added_})
        for (Timer& t : *list) t.removed = true;
    pausedTargets_.clear();
    if (!updating_) compact();
}

bool Scheduler::isScheduled(Ref* target, const std::string& key) const { return find(target, key) != nullptr; }

void Scheduler::pauseTarget(Ref* target) { pausedTargets_.insert(target); }
void Scheduler::resumeTarget(Ref* target) { pausedTargets_.erase(target); }
bool Scheduler::isTargetPaused(Ref* target) const { return pausedTargets_.count(target) != 0; }

std::set<Ref*> Scheduler::pauseAllTargets() {
    std::set<Ref*> paused;
    for (auto* list : {&timers_, &added_})
        for (const Timer& t : *list)
            if (!t.removed && pausedTargets_.insert(t.target.get()).second) paused.insert(t.target.get());
    return paused;
}

void Scheduler::resumeTargets(const std::set<Ref*>& targets) {
    for (Ref* t : targets) pausedTargets_.erase(t);
}

void Scheduler::fire(Timer& timer, float dt) {
    // Hold the target and a copy of the callback: the callback may remove its own node
    // or unschedule itself, and the timer slot must stay valid for the bookkeeping below.
    RefPtr<Ref> keepAlive = timer.target;
    TimerCallback callback = timer.callback;
    callback(dt);
    if (timer.repeatsLeft != kRepeatForever) {
        if (timer.repeatsLeft == 0) timer.removed = true;
        else --timer.repeatsLeft;
    }
}

void Scheduler::update(float dt) {
    dt *= timeScale_;
    if (actionManager_) actionManager_->update(dt);

    updating_ = true;
    // timers_ does not grow during the pass (new timers go to added_), so indices stay valid.
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer& t = timers_[i];
        if (t.removed || isTargetPaused(t.target.get())) continue;
        t.elapsed += dt;
        if (!t.delayDone) {
            if (t.elapsed + kIntervalTolerance < t.delay) continue;
            t.delayDone = true;
            const float waited = static_cast<float>(t.elapsed);
            t.elapsed = 0.0;
            fire(t, waited);
            continue;
        }
        if (t.interval <= 0.f) {
            t.elapsed = 0.0;
            fire(t, dt);
        } else if (t.elapsed + kIntervalTolerance >= t.interval) {
            const float accumulated = static_cast<float>(t.elapsed);
            t.elapsed = 0.0;
            fire(t, accumulated);
        }
    }
    updating_ = false;
    compact();
}

void Scheduler::compact() {
    // Released targets may be destroyed here and call back into the scheduler, so the
    // lists are made consistent first and the removed timers are dropped last.
    std::vector<Timer> dropped;
    std::vector<Timer> kept;
    kept.reserve(timers_.size() + added_.size());
    for (auto* list : {&timers_, &added_})
        for (Timer& t : *list) (t.removed ? dropped : kept).push_back(std::move(t));
    timers_ = std::move(kept);
    added_.clear();
    // A paused state only lives as long as the target has timers, so a freed target's
    // address can never leave a later node paused.
    for (auto it = pausedTargets_.begin(); it != pausedTargets_.end();) {
        Ref* t = *it;
        const bool hasTimers = std::any_of(timers_.begin(), timers_.end(),
                                           [t](const Timer& timer) { return timer.target.get() == t; });
        it = hasTimers ? std::next(it) : pausedTargets_.erase(it);
    }
}

}  // namespace engine
