/*
 * Steps running actions from one flat list and drops them in two phases. Removal first marks an
 * entry and stops its action; compact() later closes the gaps and releases the references. While
 * update() is walking the list, removals only mark, and the pass compacts once at its end. Each
 * target has one shared record with its pause flag and its entry count, which goes when its last
 * entry is compacted away. Summed step time lets the soonest event be remembered between frames.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <limits>

#include "engine/base/Log.h"
#include "engine/actions/ActionTarget.h"

namespace engine {

ActionManager::ActionManager() = default;

// Stops what still runs, so targets are released while the manager is whole.
ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(const RefPtr<Action>& action, ActionTarget* target, bool paused) {
    if (!action || !target) {
        log("ActionManager::addAction: null %s ignored", action ? "target" : "action");
        return;
    }
    if (action->getTarget()) {
        log("ActionManager::addAction: the action is already running; ignored");
        return;
    }
    // A target whose entries are all marked but not yet compacted still has its record, so an
    // action added to it then joins that record and `paused` is ignored.
    auto [it, inserted] = states_.try_emplace(target);
    if (inserted) it->second.paused = paused;
    ++it->second.entries;
    // The entry keeps a plain pointer to the record: an unordered_map may rehash as it grows, but
    // its elements stay where they are until erased.
    entries_.push_back({RefPtr<ActionTarget>(target), action, &it->second, false});
    nextEventKnown_ = false;
    action->startWithTarget(target);
}

// stop() may run code that adds actions and moves the vector, so `entry` is not used after it.
void ActionManager::markRemoved(Entry& entry) {
    // Marked before stop() runs, so a removal called from inside stop() skips this entry and does
    // not stop the action twice.
    entry.removed = true;
    ++removedCount_;
    Action* action = entry.action.get();
    action->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].removed && entries_[i].action.get() == action) {
            markRemoved(entries_[i]);
            break;
        }
    compactIfIdle();
}

void ActionManager::removeActionByTag(int tag, ActionTarget* target) {
    // When several actions of the target share the tag, only the one added first is removed.
    if (Action* a = getActionByTag(tag, target)) removeAction(a);
}

void ActionManager::removeAllActionsFromTarget(ActionTarget* target) {
    if (states_.count(target) == 0) return;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].removed && entries_[i].target.get() == target) markRemoved(entries_[i]);
    compactIfIdle();
}

void ActionManager::removeAllActions() {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].removed) markRemoved(entries_[i]);
    compactIfIdle();
}

Action* ActionManager::getActionByTag(int tag, ActionTarget* target) const {
    if (states_.count(target) == 0) return nullptr;
    for (const Entry& e : entries_)
        if (!e.removed && e.target.get() == target && e.action->getTag() == tag) return e.action.get();
    return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(ActionTarget* target) const {
    if (states_.count(target) == 0) return 0;
    size_t n = 0;
    for (const Entry& e : entries_)
        if (!e.removed && e.target.get() == target) ++n;
    return n;
}

void ActionManager::pauseTarget(ActionTarget* target) {
    if (auto it = states_.find(target); it != states_.end()) it->second.paused = true;
}

void ActionManager::resumeTarget(ActionTarget* target) {
    if (auto it = states_.find(target); it != states_.end()) {
        it->second.paused = false;
        nextEventKnown_ = false;
    }
}

bool ActionManager::isTargetPaused(ActionTarget* target) const {
    auto it = states_.find(target);
    return it != states_.end() && it->second.paused;
}

std::set<ActionTarget*> ActionManager::pauseAllRunningActions() {
    std::set<ActionTarget*> paused;
    for (auto& [target, state] : states_)
        if (!state.paused) {
            state.paused = true;
            paused.insert(target);
        }
    return paused;
}

void ActionManager::resumeTargets(const std::set<ActionTarget*>& targets) {
    // The pointers serve only as lookup keys, so a target whose record has gone in the meantime is
    // passed over without being touched.
    for (ActionTarget* t : targets) resumeTarget(t);
}

void ActionManager::update(float dt) {
    updating_ = true;
    time_ += static_cast<double>(dt);
    // Entries appended during the pass lie past `count` and first step next frame. The vector
    // may reallocate meanwhile, so it is indexed afresh after each step; marked entries keep
    // their target and action alive until compact().
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].removed || entries_[i].state->paused) continue;
        Action* action = entries_[i].action.get();
        action->step(dt);
        // The step may have removed this very action, which then has already been stopped;
        // checking the mark again keeps it from a second stop(), even if it was started anew in a
        // later entry.
        if (!entries_[i].removed && action->isDone()) markRemoved(entries_[i]);
    }
    updating_ = false;
    compact();
}

double ActionManager::secondsToNextEvent() const {
    // For a lone 0.5 s interval started at time_ 2.0, nextEventAt_ is 2.499999; at time_ 2.25 this
    // returns 0.249999 without asking the action again. With nothing to step, the stored time is
    // infinity and holds until an action is added or a target resumed.
    if (nextEventKnown_ && time_ + kActionTimeEpsilon < nextEventAt_) return nextEventAt_ - time_;
    double soonest = std::numeric_limits<double>::infinity();
    for (const Entry& entry : entries_) {
        if (entry.removed || entry.state->paused) continue;
        soonest = std::min(soonest, entry.action->secondsToNextEvent());
        if (soonest <= 0) break;
    }
    nextEventAt_ = time_ + soonest;
    nextEventKnown_ = true;
    return soonest;
}

void ActionManager::compactIfIdle() {
    if (!updating_) compact();
}

void ActionManager::compact() {
    if (removedCount_ == 0) return;
    removedCount_ = 0;
    // Marked entries move to the graveyard and the rest close up, with no reference released;
    // only then are the dropped ones released, since a target freed here may call back in.
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.removed) {
            // The count reaches 0 only at the target's last entry, so no kept entry still points
            // to the erased record. The key is read before the move below empties e.target.
            if (--e.state->entries == 0) states_.erase(e.target.get());
            graveyard_.push_back(std::move(e));
        } else {
            if (kept != i) entries_[kept] = std::move(e);
            ++kept;
        }
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
    while (!graveyard_.empty()) {
        // Taken off the list first and released at the end of this turn of the loop, so a nested
        // compact() finds the graveyard in order and can add to it or empty it.
        Entry dead = std::move(graveyard_.back());
        graveyard_.pop_back();
    }
}

}  // namespace engine
