#pragma once
// Shrinking a one-line label that would run past the room it has: the scale at which the
// label's text is at most `width` wide (1 when it fits, or when it has no width).

#include "engine/nodes/Label.h"

[[nodiscard]] float scaleToFit(const engine::Label& label, float width);
