#include "engine/backends/JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

#include "engine/graphics/Image.h"

namespace engine {
namespace {

// Memory the JPEG decoder may take beside the pixels: a progressive picture keeps all its
// coefficients (2 bytes a sample) until the last scan, so this refuses the largest ones.
constexpr long kMaxJpegDecoderBytes = 32L * 1024 * 1024;
// Scans a progressive JPEG may have: real encoders write about ten, and each one costs a
// pass over the whole picture.
constexpr int kMaxJpegScans = 100;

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

}  // namespace

ImageFormat JpegCodec::format() const { return ImageFormat::Jpeg; }

bool JpegCodec::readInfo(const uint8_t* data, size_t size, int& width, int& height, std::string& error) const {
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
    if (!Image::acceptedSize(w, h)) { error = Image::sizeRefusal(w, h); return false; }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool JpegCodec::decode(const uint8_t* data, size_t size, Image& image, std::string& error) const {
    jpeg_decompress_struct info;
    JpegErrorManager manager;
    jpeg_progress_mgr progress;
    // On the heap: a local that changes between setjmp and the decoder's longjmp would be
    // left indeterminate.
    const auto pixels = std::make_unique<std::vector<uint8_t>>();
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
    if (!Image::acceptedSize(info.image_width, info.image_height)) {
        error = Image::sizeRefusal(info.image_width, info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const unsigned w = info.output_width, h = info.output_height;
    pixels->assign(static_cast<size_t>(w) * h * 4, 0);
    while (info.output_scanline < h) {
        JSAMPROW row = pixels->data() + static_cast<size_t>(info.output_scanline) * w * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    image.initWithPixels(static_cast<int>(w), static_cast<int>(h), std::move(*pixels));
    return true;
}

bool JpegCodec::write(const Image&, const std::string&, std::string& error) const {
    error = "writing JPEG is not supported";
    return false;
}

}  // namespace engine
