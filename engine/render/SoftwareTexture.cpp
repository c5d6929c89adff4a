/*
 * Converts a texture's image to premultiplied texels and keeps the result in the texture's
 * device-copy slot, to be shared until the generation or the revision changes.
 */
#include "engine/render/SoftwareTexture.h"

#include "engine/render/PixelSpans.h"

namespace engine {
namespace {

void fill(SoftwareTexture& copy, const Image& image) {
    const size_t count = static_cast<size_t>(image.width()) * static_cast<size_t>(image.height());
    // The copy stays as constructed and is still cached, so an unusable image is not tried again
    // on each call.
    if (image.width() <= 0 || image.height() <= 0 || image.pixels().size() < count * 4) return;  // draws nothing
    copy.width = image.width();
    copy.height = image.height();
    copy.pixels.resize(count);
    copy.opaque = true;
    const uint8_t* rgba = image.pixels().data();
    for (size_t i = 0; i < count; ++i, rgba += 4) {
        copy.pixels[i] = spans::premultiply(rgba[0], rgba[1], rgba[2], rgba[3]);
        copy.opaque = copy.opaque && rgba[3] == 255;
        // Compared after premultiplying, so fully transparent texels match whatever their colour.
        copy.uniform = copy.uniform && copy.pixels[i] == copy.pixels[0];
    }
}

}  // namespace

std::shared_ptr<const SoftwareTexture> SoftwareTexture::of(Texture& texture, uint64_t generation) {
    using Shared = std::shared_ptr<const SoftwareTexture>;
    Texture::DeviceCopy& slot = texture.deviceCopy();
    if (slot.handle && slot.generation == generation && slot.revision == texture.revision())
        return *static_cast<Shared*>(slot.handle);
    texture.dropDeviceCopy();
    auto copy = std::make_shared<SoftwareTexture>();
    fill(*copy, texture.image());
    // The slot owns one reference through a heap-allocated shared_ptr; callers holding their own
    // keep the texels alive after release deletes it.
    slot.handle = new Shared(copy);
    slot.generation = generation;
    slot.revision = texture.revision();
    slot.release = [](void* handle) { delete static_cast<Shared*>(handle); };
    return copy;
}

}  // namespace engine
