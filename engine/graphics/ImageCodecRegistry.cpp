#include "engine/graphics/ImageCodecRegistry.h"

#include <array>

namespace engine {
namespace {

constexpr size_t kFormats = 3;  // Auto, Png, Jpeg

std::array<std::unique_ptr<const ImageCodec>, kFormats>& codecs() {
    static std::array<std::unique_ptr<const ImageCodec>, kFormats> installed;
    return installed;
}

}  // namespace

void ImageCodecRegistry::install(std::unique_ptr<const ImageCodec> codec) {
    if (!codec || codec->format() == ImageFormat::Auto) return;
    const auto slot = static_cast<size_t>(codec->format());
    codecs()[slot] = std::move(codec);
}

const ImageCodec* ImageCodecRegistry::find(ImageFormat format) {
    return codecs()[static_cast<size_t>(format)].get();
}

const char* ImageCodecRegistry::nameOf(ImageFormat format) {
    switch (format) {
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Auto: break;
    }
    return "picture";
}

}  // namespace engine
