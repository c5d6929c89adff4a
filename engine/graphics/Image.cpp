#include "engine/graphics/Image.h"

#include <cstring>

#include "engine/base/Log.h"
#include "engine/graphics/ImageCodecRegistry.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

// Largest picture file read.
constexpr long long kMaxPictureFileBytes = 16LL * 1024 * 1024;

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The codec for `format`, or null with the refusal that names the missing decoder.
const ImageCodec* decoderFor(ImageFormat format, std::string& error) {
    const ImageCodec* codec = ImageCodecRegistry::find(format);
    if (!codec) error = std::string("no ") + ImageCodecRegistry::nameOf(format) + " decoder is installed";
    return codec;
}

}  // namespace

bool Image::acceptedSize(unsigned width, unsigned height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

std::string Image::sizeRefusal(unsigned width, unsigned height) {
    return "unsupported picture size " + std::to_string(width) + "x" + std::to_string(height) + " (at most " +
           std::to_string(kMaxSide) + " on each side)";
}

ImageFormat Image::detectFormat(const uint8_t* data, size_t size) {
    if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0) return ImageFormat::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFormat::Jpeg;
    return ImageFormat::Auto;
}

bool Image::initWithData(const uint8_t* data, size_t size, ImageFormat format, std::string* error) {
    width_ = height_ = 0;
    pixels_.clear();
    std::string reason;
    const ImageFormat detected = data ? detectFormat(data, size) : ImageFormat::Auto;
    bool ok = false;
    if (!data || size == 0) reason = "no data";
    else if (format != ImageFormat::Auto && detected != format)
        reason = format == ImageFormat::Png ? "not PNG data" : "not JPEG data";
    else if (detected == ImageFormat::Auto) reason = "unknown picture format";
    else if (const ImageCodec* codec = decoderFor(detected, reason)) ok = codec->decode(data, size, *this, reason);
    if (!ok) {
        width_ = height_ = 0;
        pixels_.clear();
        if (error) *error = reason;
    }
    return ok;
}

std::optional<std::vector<uint8_t>> Image::readFile(const std::string& path, std::string* error) {
    const std::string full = FileUtils::instance().fullPathForFilename(path);
    const long long size = FileUtils::instance().getFileSize(full);
    if (size > kMaxPictureFileBytes) {
        if (error)
            *error = path + " has " + std::to_string(size) + " bytes, more than the limit of " +
                     std::to_string(kMaxPictureFileBytes);
        return std::nullopt;
    }
    auto bytes = FileUtils::instance().getFileData(full);
    if (!bytes) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    return bytes;
}

bool Image::initWithFile(const std::string& path, ImageFormat format, std::string* error) {
    const auto bytes = readFile(path, error);
    if (!bytes) return false;
    return initWithData(bytes->data(), bytes->size(), format, error);
}

bool Image::readInfo(const uint8_t* data, size_t size, int& width, int& height, std::string* error) {
    width = height = 0;
    std::string reason;
    const ImageFormat detected = data ? detectFormat(data, size) : ImageFormat::Auto;
    bool ok = false;
    if (!data || size == 0) reason = "no data";
    else if (detected == ImageFormat::Auto) reason = "unknown picture format";
    else if (const ImageCodec* codec = decoderFor(detected, reason)) ok = codec->readInfo(data, size, width, height, reason);
    if (!ok) {
        width = height = 0;
        if (error) *error = reason;
    }
    return ok;
}

void Image::initWithPixels(int width, int height, std::vector<uint8_t> rgba) {
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
}

bool Image::saveToPng(const std::string& path) const {
    if (empty()) {
        log("Image::saveToPng: empty image, nothing written to %s", path.c_str());
        return false;
    }
    std::string error;
    const ImageCodec* codec = ImageCodecRegistry::find(ImageFormat::Png);
    if (!codec) error = "no PNG encoder is installed";
    if (!codec || !codec->write(*this, path, error)) {
        logError("Image::saveToPng: cannot write %s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
