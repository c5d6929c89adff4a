#pragma once
// One finger on the screen. Locations are design points (y up); the view location is in
// window pixels (y down) as the host reported it.

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Touch : public Ref {
public:

    [[nodiscard]] int getId() const { return id_; }
    [[nodiscard]] Vec2 getLocation() const { return location_; }
    [[nodiscard]] Vec2 getPreviousLocation() const { return previous_; }
    [[nodiscard]] Vec2 getStartLocation() const { return start_; }
    [[nodiscard]] Vec2 getDelta() const { return location_ - previous_; }
    [[nodiscard]] Vec2 getLocationInView() const { return viewLocation_; }

    // Sets the first location of the touch: start, previous and current all equal it.
    void begin(Vec2 design, Vec2 view) { start_ = previous_ = location_ = design; viewLocation_ = view; }
    void moveTo(Vec2 design, Vec2 view) { previous_ = location_; location_ = design; viewLocation_ = view; }

private:
    int id_;
    Vec2 location_, previous_, start_, viewLocation_;

protected:
    friend struct RefFactory;
    explicit Touch(int id) : id_(id) {}
};

}  // namespace engine
