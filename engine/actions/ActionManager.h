#pragma once
// Runs actions on their targets, in the order they were run. While a target has actions the
// manager holds a reference to it, so a node that removes itself from inside its own action
// callback lives until the pass is over. Actions added during an update first step in the
// next frame; finished or stopped ones are marked during the pass and dropped after it.
//
// Pausing is per target and lives as long as the target has actions: pausing a target
// without actions does nothing, the first action of a target takes the `paused` flag given
// with it, later ones join the target's state. So a freed target's address never leaves a
// later node paused. A frame allocates nothing unless actions were added or removed.

#include <set>
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts `action` on `target`. An action that is already running is refused (logged).
    void addAction(const RefPtr<Action>& action, ActionTarget* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, ActionTarget* target);
    void removeAllActionsFromTarget(ActionTarget* target);
    void removeAllActions();
    [[nodiscard]] Action* getActionByTag(int tag, ActionTarget* target) const;
    [[nodiscard]] size_t numberOfRunningActionsInTarget(ActionTarget* target) const;

    void pauseTarget(ActionTarget* target);
    void resumeTarget(ActionTarget* target);
    [[nodiscard]] bool isTargetPaused(ActionTarget* target) const;
    // Pauses every target with actions; returns the set this call paused (targets paused
    // before are not in it, so resuming the set leaves them paused).
    std::set<ActionTarget*> pauseAllRunningActions();
    void resumeTargets(const std::set<ActionTarget*>& targets);

    void update(float dt);
    // The soonest next event of the actions that step (Action::secondsToNextEvent; infinity
    // with none): updates that end before it change nothing but smooth motion. An action's
    // next event stays where it is on the manager's time until it happens, so the soonest is
    // kept and the actions are asked again only once it has come, or after an action was
    // added or a target resumed (removing or pausing can only make it later).
    [[nodiscard]] double secondsToNextEvent() const;

private:
    struct TargetState {
        bool paused = false;
        size_t entries = 0;  // entries in entries_ for this target, marked ones included
    };
    struct Entry {
        RefPtr<ActionTarget> target;
        RefPtr<Action> action;
        TargetState* state = nullptr;  // owned by states_; lives while entries refer to it
        bool removed = false;
    };

    void markRemoved(Entry& entry);
    void compactIfIdle();
    void compact();

    std::vector<Entry> entries_;
    std::vector<Entry> graveyard_;  // dropped entries, released after the lists are consistent
    std::unordered_map<ActionTarget*, TargetState> states_;
    size_t removedCount_ = 0;
    bool updating_ = false;
    double time_ = 0;                  // the sum of the steps given to update()
    mutable double nextEventAt_ = 0;   // on time_, while nextEventKnown_
    mutable bool nextEventKnown_ = false;
};

}  // namespace engine
