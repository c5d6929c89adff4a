// Particle definition files: any text is read or refused, and a definition read keeps its
// particle count within the emitter's storage limit.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/nodes/ParticleDefinition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto definition = engine::ParticleDefinition::loadFromText(text, "fuzz.plist");
    if (definition && (definition->maxParticles < 1 ||
                       definition->maxParticles > engine::ParticleDefinition::kMaxParticles))
        std::abort();
    return 0;
}
