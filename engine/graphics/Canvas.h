#pragma once
// What a node draws onto. The Renderer implements it; nodes call it from draw().
// All rectangles in `dest` are in the node's own space (points, y up) and are mapped by
// `transform` (node to world, world = design points). Source rectangles are in texture
// pixels with y down from the picture's top-left corner, as pictures are stored.

#include <cstdint>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

class Texture;

enum class BlendMode { Alpha, Additive };

class Canvas {
public:
    virtual ~Canvas() = default;

    // Draws texture pixels `source` stretched onto `dest`. A negative dest width or height
    // mirrors the picture along that axis. `tint` multiplies the colour, `opacity` the alpha.
    virtual void drawTexture(Texture& texture, const Rect& source, const Rect& dest,
                             const AffineTransform& transform, Color3B tint, uint8_t opacity,
                             BlendMode blend = BlendMode::Alpha) = 0;
    // Fills `dest` with a colour; `color.a` is multiplied by `opacity`.
    virtual void fillRect(const Rect& dest, const AffineTransform& transform, Color4B color,
                          uint8_t opacity) = 0;
};

}  // namespace engine
