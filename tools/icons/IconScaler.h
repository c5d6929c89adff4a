#pragma once
// Scales a square RGBA picture down to a smaller square by area averaging: each output pixel
// is the mean of the source area it covers, fractional pixels at its edges weighted by the
// part covered. Colours are averaged with their alpha as weight, so the colour of a fully
// transparent pixel never bleeds into a visible edge. Plain functions, no state.

#include <string>

#include "engine/graphics/Image.h"

namespace icons {

// `side` from 1 to the source's side; false with `error` for a source that is not square or
// a side outside that range, `scaled` then left as it was.
bool scaleDown(const engine::Image& source, int side, engine::Image& scaled, std::string& error);

}  // namespace icons
