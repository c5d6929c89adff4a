#include "engine/graphics/Image.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

// Largest side accepted from a file. It bounds what a small (downloaded) file can make the
// decoder allocate to 64 MiB; the game's pictures are far smaller, and many phones cannot
// hold a larger texture anyway.
constexpr unsigned kMaxPictureSide = 4096;
// Memory the JPEG decoder may take beside the pixels: a progressive picture keeps all its
// coefficients (2 bytes a sample) until the last scan, so this refuses the largest ones.
constexpr long kMaxJpegDecoderBytes = 32L * 1024 * 1024;
// Scans a progressive JPEG may have: real encoders write about ten, and each one costs a
// pass over the whole picture.
constexpr int kMaxJpegScans = 100;
// Largest picture file read.
constexpr long long kMaxPictureFileBytes = 16LL * 1024 * 1024;

bool acceptedSize(unsigned width, unsigned height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide;
}

std::string sizeRefusal(unsigned width, unsigned height) {
    return "unsupported picture size " + std::to_string(width) + "x" + std::to_string(height) + " (at most " +
           std::to_string(kMaxPictureSide) + " on each side)";
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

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

struct JpegErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    const int code = info->err->msg_code;
    // Past max_memory_to_use the decoder asks for a backing store, which this build lacks.
    if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY)
        std::snprintf(manager->message, sizeof manager->message, "the decoder needs more than its limit of %ld bytes",
                      kMaxJpegDecoderBytes);
    else
        (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Stops a progressive picture with more scans than any real encoder writes.
void jpegCountScans(j_common_ptr common) {
    if (common->is_decompressor == 0) return;
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number <= kMaxJpegScans) return;
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    std::snprintf(manager->message, sizeof manager->message, "more than %d scans", kMaxJpegScans);
    std::longjmp(manager->jump, 1);
}

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The size from the header chunk, and every chunk's length checked against the data up to
// the end chunk; the compressed pixels themselves are not inflated.
bool readPngInfo(const uint8_t* data, size_t size, int& width, int& height, std::string& error) {
    constexpr size_t kChunkFrame = 12;  // length, type and checksum around the chunk's data
    constexpr uint32_t kHeaderLength = 13;
    size_t at = sizeof kPngSignature;
    bool first = true;
    while (true) {
        if (size - at < kChunkFrame) { error = "truncated data"; return false; }
        const uint32_t length = bigEndian32(data + at);
        const uint8_t* type = data + at + 4;
        if (length > size - at - kChunkFrame) { error = "truncated data"; return false; }
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != kHeaderLength) { error = "no header chunk first"; return false; }
            const uint32_t w = bigEndian32(type + 4), h = bigEndian32(type + 8);
            if (!acceptedSize(w, h)) { error = sizeRefusal(w, h); return false; }
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            first = false;
        }
        if (std::memcmp(type, "IEND", 4) == 0) return true;
        at += kChunkFrame + length;
    }
}

bool readJpegInfo(const uint8_t* data, size_t size, int& width, int& height, std::string& error) {
    jpeg_decompress_struct info;
    JpegErrorManager manager;
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = jpegErrorExit;
    if (setjmp(manager.jump)) {
        error = manager.message;
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    const unsigned w = info.image_width, h = info.image_height;
    jpeg_destroy_decompress(&info);
    if (!acceptedSize(w, h)) { error = sizeRefusal(w, h); return false; }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace

ImageFormat Image::detectFormat(const uint8_t* data, size_t size) {
    if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0) return ImageFormat::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFormat::Jpeg;
    return ImageFormat::Auto;
}

bool Image::initWithData(const uint8_t* data, size_t size, ImageFormat format, std::string* error) {
    width_ = height_ = 0;
    pixels_.clear();
    std::string reason;
    const ImageFormat detected = detectFormat(data, size);
    bool ok = false;
    if (!data || size == 0) reason = "no data";
    else if (format != ImageFormat::Auto && detected != format)
        reason = format == ImageFormat::Png ? "not PNG data" : "not JPEG data";
    else if (detected == ImageFormat::Png) ok = decodePng(data, size, reason);
    else if (detected == ImageFormat::Jpeg) ok = decodeJpeg(data, size, reason);
    else reason = "unknown picture format";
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
    bool ok = false;
    if (!data || size == 0) reason = "no data";
    else if (detectFormat(data, size) == ImageFormat::Png) ok = readPngInfo(data, size, width, height, reason);
    else if (detectFormat(data, size) == ImageFormat::Jpeg) ok = readJpegInfo(data, size, width, height, reason);
    else reason = "unknown picture format";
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

bool Image::decodePng(const uint8_t* data, size_t size, std::string& error) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, pngErrorToLongjmp, pngIgnoreWarning);
    if (!png) { error = "out of memory"; return false; }
    png_infop info = png_create_info_struct(png);
    PngReader reader{data, size, 0};
    std::vector<png_bytep> rows;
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
    if (!acceptedSize(w, h)) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = sizeRefusal(w, h);
        return false;
    }
    pixels_.assign(static_cast<size_t>(w) * h * 4, 0);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels_.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    return true;
}

bool Image::decodeJpeg(const uint8_t* data, size_t size, std::string& error) {
    jpeg_decompress_struct info;
    JpegErrorManager manager;
    jpeg_progress_mgr progress;
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = jpegErrorExit;
    progress.progress_monitor = jpegCountScans;
    if (setjmp(manager.jump)) {
        error = manager.message;
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxJpegDecoderBytes;
    info.progress = &progress;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Refused before jpeg_start_decompress, which for a progressive picture allocates every
    // coefficient and reads the whole file.
    if (!acceptedSize(info.image_width, info.image_height)) {
        error = sizeRefusal(info.image_width, info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const unsigned w = info.output_width, h = info.output_height;
    pixels_.assign(static_cast<size_t>(w) * h * 4, 0);
    while (info.output_scanline < h) {
        JSAMPROW row = pixels_.data() + static_cast<size_t>(info.output_scanline) * w * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    return true;
}

bool Image::saveToPng(const std::string& path) const {
    if (empty()) {
        log("Image::saveToPng: empty image, nothing written to %s", path.c_str());
        return false;
    }
    png_image out;
    std::memset(&out, 0, sizeof(out));
    out.version = PNG_IMAGE_VERSION;
    out.width = static_cast<png_uint_32>(width_);
    out.height = static_cast<png_uint_32>(height_);
    out.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&out, path.c_str(), 0, pixels_.data(), 0, nullptr)) {
        logError("Image::saveToPng: cannot write %s: %s", path.c_str(), out.message);
        return false;
    }
    return true;
}

}  // namespace engine
