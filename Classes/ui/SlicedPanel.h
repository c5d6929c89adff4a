#pragma once
// A framing panel cut into three horizontal slices, so that a scrolling table can pass over
// the middle slice and under the top and bottom ones: the top `topRows` and the bottom
// `bottomRows` pixel rows of the picture at the front z-order, the rows between them at the
// back z-order. The slices are stacked edge to edge, so the whole picture appears at `scale`
// centred at `centre`; each front slice also covers the middle slice's nearest row, so no
// seam opens between them. The parent owns the slices.

#include <string>

#include "engine/base/Geometry.h"
#include "engine/nodes/Node.h"

struct SlicedPanel {
    std::string picture;
    float scale = 1.f;
    engine::Vec2 centre;
    float topRows = 0.f;
    float bottomRows = 0.f;
    int frontZ = 0;
    int backZ = 0;

    // Adds the slices to `parent`; slices without rows (a missing or small picture) are left out.
    void addTo(engine::Node& parent) const;
};
