#pragma once
// The fingers of a watched replay, drawn over the play screen: a small square at each
// finger that is down, moved with it, gone when it lifts. The watcher adds it to the screen
// and hands it each recorded touch batch; it holds its squares as children.

#include <map>

#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Node.h"
#include "replay/Replay.h"

class ReplayMarkers : public engine::Node {
public:
    static constexpr float kSide = 14.f;

    static engine::RefPtr<ReplayMarkers> create();
    void apply(const ReplayTouch& touch);
    [[nodiscard]] size_t shownCount() const { return markers_.size(); }
    // The marker of finger `id`, or null when it is not down.
    [[nodiscard]] engine::LayerColor* markerOf(int id) const;

protected:
    friend struct engine::RefFactory;
    ReplayMarkers() = default;

private:
    std::map<int, engine::RefPtr<engine::LayerColor>> markers_;  // by touch id
};
