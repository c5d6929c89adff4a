#pragma once
// One occupied rectangle of note placement (screen points): a plain value held by
// NotePlacement. State 0 while occupied; a freed entry is set to -1 and leaves the list, so
// the overlap test never sees it.

#include "engine/base/Geometry.h"

class RectObject {
public:
    static constexpr int kOccupied = 0;
    static constexpr int kFreed = -1;

    explicit RectObject(const engine::Rect& rect) : rect_(rect) {}

    [[nodiscard]] const engine::Rect& getRect() const { return rect_; }
    [[nodiscard]] int getState() const { return state_; }
    void setState(int state) { state_ = state; }

private:
    engine::Rect rect_;
    int state_ = kOccupied;
};
