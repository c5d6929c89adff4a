#pragma once
// The software target's copy of a texture: its pixels premultiplied by alpha, as the
// rasteriser composites them. The copy is shared: the texture's device-copy slot holds it
// until the pixels change or a target of another generation asks, and a recorded frame
// holds the copies it was recorded with until it has been drawn.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/Texture.h"

namespace engine {

struct SoftwareTexture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // premultiplied, row after row, no padding
    bool opaque = true;            // every pixel has alpha 255
    bool uniform = true;           // every pixel is the same (a solid picture draws as a fill)

    // The current copy of `texture` for a target of `generation`, made or refreshed on demand.
    static std::shared_ptr<const SoftwareTexture> of(Texture& texture, uint64_t generation);
};

}  // namespace engine
