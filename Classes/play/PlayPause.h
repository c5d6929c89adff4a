#pragma once
// What pausing the play screen stops and resuming starts again: every running action, the
// music and the music lock, and, when asked (a spinner on the screen, whose turns are timed),
// every timer. `resume` starts exactly what `pause` stopped, so nothing paused before stays
// running and nothing started since is touched. Render thread only; one per play screen.

#include <set>

namespace engine {
class ActionTarget;
class Ref;
}  // namespace engine

class PlayPause {
public:
    void pause(bool timersToo);
    void resume();
    // Forgets what was stopped without starting it (a new game on the same screen).
    void clear();

private:
    std::set<engine::ActionTarget*> pausedActions;
    std::set<engine::Ref*> pausedTimers;
};
