#pragma once
// Runs actions on their targets. While a target has running actions the manager holds a
// reference to it, so a node that removes itself from inside its own action callback
// lives until the callback returns. Actions added during an update first step in the next
// frame; finished or stopped ones are marked during the pass and dropped after it.

#include <set>
#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(const RefPtr<Action>& action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    [[nodiscard]] Action* getActionByTag(int tag, Node* target) const;
    [[nodiscard]] size_t numberOfRunningActionsInTarget(Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // Pauses every target with actions; returns the set this call paused.
    std::set<Node*> pauseAllRunningActions();
    void resumeTargets(const std::set<Node*>& targets);

    void update(float dt);

private:
    struct Entry {
        RefPtr<Node> target;
        RefPtr<Action> action;
        bool removed = false;
    };

    [[nodiscard]] bool isPaused(Node* target) const { return pausedTargets_.count(target) != 0; }
    void compact();

    std::vector<Entry> entries_;
    std::set<Node*> pausedTargets_;
    bool updating_ = false;
};

}  // namespace engine
