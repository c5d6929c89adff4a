#include "engine/backends/ImageCodecs.h"

#include <memory>

#include "engine/backends/JpegCodec.h"
#include "engine/backends/PngCodec.h"
#include "engine/graphics/ImageCodecRegistry.h"

namespace engine {

void installImageCodecs() {
    ImageCodecRegistry::install(std::make_unique<PngCodec>());
    ImageCodecRegistry::install(std::make_unique<JpegCodec>());
}

}  // namespace engine
