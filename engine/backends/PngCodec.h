#pragma once
// PNG pictures over libpng: any colour type and depth decoded to 8-bit RGBA, and RGBA
// written out. The size is checked from the header chunk before libpng takes any memory.

#include "engine/graphics/ImageCodec.h"

namespace engine {

class PngCodec : public ImageCodec {
public:
    [[nodiscard]] ImageFormat format() const override;
    bool readInfo(const uint8_t* data, size_t size, int& width, int& height, std::string& error) const override;
    bool decode(const uint8_t* data, size_t size, Image& image, std::string& error) const override;
    bool write(const Image& image, const std::string& path, std::string& error) const override;
};

}  // namespace engine
