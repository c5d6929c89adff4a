#pragma once
// JPEG pictures over libjpeg, decoded to RGBA. The decoder's own memory (32 MiB) and a
// progressive picture's count of scans (100) are capped, and the size is checked from the
// header before any coefficient memory is taken. Writing JPEG is not offered.

#include "engine/graphics/ImageCodec.h"

namespace engine {

class JpegCodec : public ImageCodec {
public:
    [[nodiscard]] ImageFormat format() const override;
    bool readInfo(const uint8_t* data, size_t size, int& width, int& height, std::string& error) const override;
    bool decode(const uint8_t* data, size_t size, Image& image, std::string& error) const override;
    bool write(const Image& image, const std::string& path, std::string& error) const override;
};

}  // namespace engine
