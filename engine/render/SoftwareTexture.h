#pragma once
// The software target's copy of a texture: its pixels premultiplied by alpha, as the
// rasteriser composites them. The copy lives in the texture's device-copy slot (the texture
// owns it) and is rebuilt when the pixels change or the target's generation moves on.

#include <cstdint>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

struct SoftwareTexture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // premultiplied, row after row, no padding
    bool opaque = true;            // every pixel has alpha 255
    bool uniform = true;           // every pixel is the same (a solid picture draws as a fill)

    // The current copy of `texture` for a target of `generation`, made or refreshed on demand.
    static const SoftwareTexture& of(Texture& texture, uint64_t generation);
};

}  // namespace engine
