#pragma once
// Where the Renderer's frames go: a Canvas in target pixels (y down, pixel (x, y) covering
// [x, x + 1) × [y, y + 1)), plus the frame steps. The Renderer owns its target and maps
// design points to target pixels before it calls the Canvas operations.

#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/graphics/Canvas.h"
#include "engine/graphics/Image.h"

namespace engine {

class RenderTarget : public Canvas {
public:
    // Size of the drawing area in pixels.
    [[nodiscard]] virtual Size outputSize() const = 0;
    // Clears the whole target to black and clips drawing to `viewport` (target pixels).
    virtual void beginFrame(const Rect& viewport) = 0;
    // Ends the frame's drawing: a target that records the frame draws it now.
    virtual void endFrame() {}
    // The frame drawn so far as straight-alpha RGBA.
    [[nodiscard]] virtual Image capture() = 0;
    // Shows the frame (windows); a surface has nothing to do.
    virtual void present() {}
    // Forgets every device copy made so far: textures get new ones when next drawn.
    virtual void resetDeviceCopies() = 0;
    // Makes this target's copy of `texture` ahead of its first draw; nothing by default.
    virtual void prepareTexture(Texture& texture) { (void)texture; }
    [[nodiscard]] virtual uint64_t generation() const = 0;
};

// A fresh generation number, never handed out before in this process.
uint64_t nextRenderGeneration();

}  // namespace engine
