#pragma once
// One occupied rectangle of note placement (screen points). State 0 while occupied, -1 once
// freed; a freed entry is ignored by the overlap test. Held by NotePlacement.

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

class RectObject : public engine::Ref {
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
