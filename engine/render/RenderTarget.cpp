/*
 * Hands out process-wide generation numbers from one atomic counter, starting at 1.
 */
#include "engine/render/RenderTarget.h"

#include <atomic>

namespace engine {

uint64_t nextRenderGeneration() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

}  // namespace engine
