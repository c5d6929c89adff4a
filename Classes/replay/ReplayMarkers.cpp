/*
 * Turns touch batches into squares on screen, keeping one per touch id. The map finds a finger's
 * square again, and a lift takes it out of both the child list and the map.
 */
#include "replay/ReplayMarkers.h"

namespace {
const engine::Color4B kMarkerColour{255, 240, 120, 200};
}  // namespace

engine::RefPtr<ReplayMarkers> ReplayMarkers::create() { return engine::makeRef<ReplayMarkers>(); }

void ReplayMarkers::apply(const ReplayTouch& touch) {
    const bool lifted = touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Cancelled;
    for (const engine::TouchPoint& point : touch.points) {
        auto found = markers_.find(point.id);
        if (lifted) {
            // A lift for an id without a square is ignored.
            if (found == markers_.end()) continue;
            found->second->removeFromParent(true);
            markers_.erase(found);
            continue;
        }
        // Any phase but a lift makes a missing square, so a move without an earlier press still
        // shows one.
        if (found == markers_.end()) {
            engine::RefPtr<engine::LayerColor> marker = engine::LayerColor::create(kMarkerColour, kSide, kSide);
            if (!marker) continue;
            addChild(marker);
            found = markers_.emplace(point.id, marker).first;
        }
        // A layer is placed by its lower left corner: centred on the finger.
        found->second->setPosition(point.view.x - kSide / 2, point.view.y - kSide / 2);
    }
}

engine::LayerColor* ReplayMarkers::markerOf(int id) const {
    const auto found = markers_.find(id);
    return found == markers_.end() ? nullptr : found->second.get();
}
