#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/nodes/Node.h"

namespace engine {

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

void ActionManager::addAction(const RefPtr<Action>& action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry e;
    e.target = target;
    e.action = action;
    if (paused) pausedTargets_.insert(target);
    action->startWithTarget(target);
    entries_.push_back(std::move(e));
}

void ActionManager::removeAction(Action* action) {
    for (Entry& e : entries_)
        if (!e.removed && e.action.get() == action) {
            e.removed = true;
            action->stop();
            break;
        }
    if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Action* a = getActionByTag(tag, target)) removeAction(a);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (Entry& e : entries_)
        if (!e.removed && e.target.get() == target) {
            e.removed = true;
            e.action->stop();
        }
    pausedTargets_.erase(target);
    if (!updating_) compact();
}

void ActionManager::removeAllActions() {
    for (Entry& e : entries_)
        if (!e.removed) {
            e.removed = true;
            e.action->stop();
        }
    pausedTargets_.clear();
    if (!updating_) compact();
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    for (const Entry& e : entries_)
        if (!e.removed && e.target.get() == target && e.action->getTag() == tag) return e.action.get();
    return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(Node* target) const {
    size_t n = 0;
    for (const Entry& e : entries_)
        if (!e.removed && e.target.get() == target) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) { pausedTargets_.insert(target); }
void ActionManager::resumeTarget(Node* target) { pausedTargets_.erase(target); }

std::set<Node*> ActionManager::pauseAllRunningActions() {
    std::set<Node*> paused;
    for (const Entry& e : entries_)
        if (!e.removed && pausedTargets_.insert(e.target.get()).second) paused.insert(e.target.get());
    return paused;
}

void ActionManager::resumeTargets(const std::set<Node*>& targets) {
    for (Node* t : targets) pausedTargets_.erase(t);
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Entries appended during the pass lie past `count` and first step next frame; the vector
    // may grow, so it is indexed, and each entry's pointers are copied before the step.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].removed || isPaused(entries_[i].target.get())) continue;
        RefPtr<Node> target = entries_[i].target;
        RefPtr<Action> action = entries_[i].action;
        action->step(dt);
        if (!entries_[i].removed && action->isDone()) {
            entries_[i].removed = true;
            action->stop();
        }
    }
    updating_ = false;
    compact();
}

void ActionManager::compact() {
    std::vector<Entry> dropped;
    std::vector<Entry> kept;
    kept.reserve(entries_.size());
    for (Entry& e : entries_) (e.removed ? dropped : kept).push_back(std::move(e));
    entries_ = std::move(kept);
    // A paused state only lives as long as the target has actions, so a freed target's
    // address can never leave a later node paused.
    for (auto it = pausedTargets_.begin(); it != pausedTargets_.end();) {
        Node* t = *it;
        const bool hasEntries = std::any_of(entries_.begin(), entries_.end(),
                                            [t](const Entry& e) { return e.target.get() == t; });
        it = hasEntries ? std::next(it) : pausedTargets_.erase(it);
    }
}

}  // namespace engine
