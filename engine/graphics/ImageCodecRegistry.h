#pragma once
// The picture codecs a program installed, one a format. Filled at start, before the first
// picture loads; read by Image from then on. The registry owns the codecs until the process
// ends.

#include <memory>

#include "engine/graphics/ImageCodec.h"
#include "engine/graphics/Image.h"

namespace engine {

class ImageCodecRegistry {
public:
    // Makes `codec` the one for its format, in place of any installed before.
    static void install(std::unique_ptr<const ImageCodec> codec);
    // The codec for `format`; null when none is installed.
    [[nodiscard]] static const ImageCodec* find(ImageFormat format);
    // "PNG", "JPEG": the format's name in log lines and refusals.
    [[nodiscard]] static const char* nameOf(ImageFormat format);
};

}  // namespace engine
