#pragma once
// Reads (and may write) the pictures of one format for Image. The engine brings none: a
// program installs the codecs it links at start (ImageCodecRegistry), and Image refuses a
// format without one as it refuses damaged data. A codec keeps no state between calls, so
// one instance serves every caller.

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class Image;
enum class ImageFormat;

class ImageCodec {
public:
    virtual ~ImageCodec() = default;

    [[nodiscard]] virtual ImageFormat format() const = 0;
    // Checks `data`, which starts with the format's signature, as Image::readInfo does: a
    // header whose size Image::acceptedSize allows and, where the format can tell it cheaply,
    // data that runs whole. False with `error`.
    virtual bool readInfo(const uint8_t* data, size_t size, int& width, int& height, std::string& error) const = 0;
    // Decodes `data` into `image` (RGBA rows, top to bottom); false with `error`, `image`
    // then left as it was.
    virtual bool decode(const uint8_t* data, size_t size, Image& image, std::string& error) const = 0;
    // Writes `image` as a file of the format; false with `error`.
    virtual bool write(const Image& image, const std::string& path, std::string& error) const = 0;
};

}  // namespace engine
