#include "engine/backends/PngCodec.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/graphics/Image.h"

namespace engine {
namespace {

struct PngReader {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    if (reader->offset + length > reader->size) png_error(png, "truncated data");
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
}

void pngErrorToLongjmp(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error = message;
    png_longjmp(png, 1);
}

void pngIgnoreWarning(png_structp, png_const_charp) {}

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The decoded pixels and libpng's row pointers into them. Held on the heap: a local that
// changes between setjmp and libpng's longjmp would be left indeterminate.
struct PngBuffers {
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;

    void allocate(png_uint_32 width, png_uint_32 height) {
        pixels.assign(static_cast<size_t>(width) * height * 4, 0);
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * width * 4;
    }
};

}  // namespace

ImageFormat PngCodec::format() const { return ImageFormat::Png; }

// The size from the header chunk, and every chunk's length checked against the data up to
// the end chunk; the compressed pixels themselves are not inflated.
bool PngCodec::readInfo(const uint8_t* data, size_t size, int& width, int& height, std::string& error) const {
    constexpr size_t kSignature = 8;
    constexpr size_t kChunkFrame = 12;  // length, type and checksum around the chunk's data
    constexpr uint32_t kHeaderLength = 13;
    size_t at = kSignature;
    bool first = true;
    while (true) {
        if (size - at < kChunkFrame) { error = "truncated data"; return false; }
        const uint32_t length = bigEndian32(data + at);
        const uint8_t* type = data + at + 4;
        if (length > size - at - kChunkFrame) { error = "truncated data"; return false; }
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != kHeaderLength) { error = "no header chunk first"; return false; }
            const uint32_t w = bigEndian32(type + 4), h = bigEndian32(type + 8);
            if (!Image::acceptedSize(w, h)) { error = Image::sizeRefusal(w, h); return false; }
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            first = false;
        }
        if (std::memcmp(type, "IEND", 4) == 0) return true;
        at += kChunkFrame + length;
    }
}

bool PngCodec::decode(const uint8_t* data, size_t size, Image& image, std::string& error) const {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, pngErrorToLongjmp, pngIgnoreWarning);
    if (!png) { error = "out of memory"; return false; }
    png_infop info = png_create_info_struct(png);
    PngReader reader{data, size, 0};
    const auto buffers = std::make_unique<PngBuffers>();
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (error.empty()) error = "corrupt PNG";
        return false;
    }
    png_set_read_fn(png, &reader, readPngBytes);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    if (!Image::acceptedSize(w, h)) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = Image::sizeRefusal(w, h);
        return false;
    }
    buffers->allocate(w, h);
    png_read_image(png, buffers->rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    image.initWithPixels(static_cast<int>(w), static_cast<int>(h), std::move(buffers->pixels));
    return true;
}

bool PngCodec::write(const Image& image, const std::string& path, std::string& error) const {
    png_image out;
    std::memset(&out, 0, sizeof(out));
    out.version = PNG_IMAGE_VERSION;
    out.width = static_cast<png_uint_32>(image.width());
    out.height = static_cast<png_uint_32>(image.height());
    out.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&out, path.c_str(), 0, image.pixels().data(), 0, nullptr)) {
        error = out.message;
        return false;
    }
    return true;
}

}  // namespace engine
