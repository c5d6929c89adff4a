#pragma once
// The software target's copies of pictures already multiplied by a drawing's tint and opacity,
// so that their rows blend without the multiply: a dark mask at half opacity, notes at a fixed
// opacity. A copy is made for a picture drawn with the same modulation in two frames running
// (a fade, which changes every frame, never makes one) and dropped after a frame without it.
// Each texel is modulated exactly as the blending would modulate it, so the pixels are the same.
// Bounded: at most kMostEntries pictures and kMostTexels texels in all; small pictures are left
// out. Owned by one target and used from its thread; entries hold the source copies, so an
// address never names another picture while kept.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/PixelSpans.h"

namespace engine {

struct SoftwareTexture;

class SoftwareModulatedCopies {
public:
    static constexpr size_t kMostEntries = 64;
    static constexpr size_t kFewestTexels = 1024;
    static constexpr size_t kMostTexels = 4u << 20;

    SoftwareModulatedCopies() { entries_.reserve(kMostEntries); }

    // Starts frame `frame` (counted by the target): drops what the last frame did not use.
    void beginFrame(uint64_t frame);
    // The copy of `source` modulated by `m`, or null when there is none (yet).
    std::shared_ptr<const SoftwareTexture> find(const std::shared_ptr<const SoftwareTexture>& source,
                                                spans::Modulation m);

private:
    struct Entry {
        std::shared_ptr<const SoftwareTexture> source;
        spans::Modulation modulation;
        std::shared_ptr<const SoftwareTexture> copy;  // null until asked for in two frames running
        uint64_t lastFrame;
    };
    std::vector<Entry> entries_;
    size_t texels_ = 0;  // in the copies made
    uint64_t frame_ = 0;
};

}  // namespace engine
