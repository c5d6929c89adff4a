#pragma once
// Where notes may go: the drawing band and its refused corner boxes, the slider angle by
// strip, and the occupied rectangles (fixed controls first, then the notes on screen).
// Owned by GameScene and rebuilt with every creation step. Random numbers come from lrand48,
// never seeded here, so a fresh process repeats its placements.

#include <vector>

#include "engine/base/Geometry.h"
#include "play/RectObject.h"

class NotePlacement {
public:
    // Draws one placement may take before the note is given up (the screen is full).
    static constexpr int kMaxPlacementDraws = 200;
    // Draws of getRandomPos before it gives up on leaving the corner boxes.
    static constexpr int kMaxCornerDraws = 200;

    NotePlacement() = default;
    // Bounds from the note picture's size and the window size.
    NotePlacement(engine::Size noteSize, engine::Size window);

    // low + lrand48() mod (high - low + 1): a value from low to high inclusive.
    static int getRandom(int low, int high);
    // A drawn position outside the four corner boxes (the last draw if none left them).
    [[nodiscard]] engine::Vec2 getRandomPos() const;
    // The slider angle in degrees for a position: random in the inner area, along the edge
    // in the strips.
    [[nodiscard]] float getRandomAngle(engine::Vec2 point) const;
    // Tries `first`, then fresh draws, until `fits(position, retry)` accepts one; at most
    // kMaxPlacementDraws positions. `retry` is false for `first` only. False when none fit.
    template <class Fits>
    bool findPlace(engine::Vec2 first, Fits fits) const;
    // True when `rect` intersects (touching counts) an occupied rectangle.
    [[nodiscard]] bool testCover(const engine::Rect& rect) const;
    // Appends an occupied entry.
    void occupy(const engine::Rect& rect);
    // Frees every entry equal to `rect` (all four numbers); returns how many. `onFreed` gets
    // the list's size and the entry's position before each removal.
    template <class OnFreed>
    int release(const engine::Rect& rect, OnFreed onFreed);
    int release(const engine::Rect& rect) { return release(rect, [](int, int) {}); }

    [[nodiscard]] const std::vector<RectObject>& getOccupiedRects() const { return occupiedRects; }
    [[nodiscard]] float getMinX() const { return minX; }
    [[nodiscard]] float getMaxX() const { return maxX; }
    [[nodiscard]] float getMinY() const { return minY; }
    [[nodiscard]] float getMaxY() const { return maxY; }
    [[nodiscard]] int getEdgeBand() const { return edgeBand; }
    // True when the point lies strictly inside one of the four refused corner boxes.
    [[nodiscard]] bool inCornerBox(engine::Vec2 p) const;

private:
    std::vector<RectObject> occupiedRects;
    engine::Size window;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    int edgeBand = 0;
    float innerMinX = 0, innerMaxX = 0, innerMinY = 0, innerMaxY = 0;
};

template <class Fits>
bool NotePlacement::findPlace(engine::Vec2 first, Fits fits) const {
    engine::Vec2 position = first;
    for (int draw = 1;; ++draw) {
        if (fits(position, draw > 1)) return true;
        if (draw >= kMaxPlacementDraws) return false;
        position = getRandomPos();
    }
}

template <class OnFreed>
int NotePlacement::release(const engine::Rect& rect, OnFreed onFreed) {
    int freed = 0;
    for (size_t i = 0; i < occupiedRects.size();) {
        if (occupiedRects[i].getRect() == rect) {
            onFreed(static_cast<int>(occupiedRects.size()), static_cast<int>(i));
            occupiedRects.erase(occupiedRects.begin() + static_cast<long>(i));
            ++freed;
        } else {
            ++i;
        }
    }
    return freed;
}
