#include "AvatarPainter.h"

#include <jpeglib.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vonaro::server {
namespace {

struct Format {
    bool png;
    int width;
    int height;
};

// Player 1 gets the first entry, player 2 the second, and so on around the table.
constexpr std::array<Format, 6> kFormats = {{
    {true, 128, 96}, {false, 128, 96}, {true, 64, 64}, {false, 96, 128}, {true, 200, 150}, {false, 80, 80},
}};

struct Rgb {
    unsigned char r, g, b;
};

Rgb colourOf(uint64_t seed, int shift) {
    const uint64_t mixed = (seed * 0x9E3779B97F4A7C15ULL) >> shift;
    return {static_cast<unsigned char>(90 + (mixed & 0x7F)), static_cast<unsigned char>(90 + ((mixed >> 8) & 0x7F)),
            static_cast<unsigned char>(90 + ((mixed >> 16) & 0x7F))};
}

// RGB pixels: the ground, a round face, two eyes and a smile.
std::vector<unsigned char> draw(int64_t id, int width, int height) {
    const auto seed = static_cast<uint64_t>(id);
    const Rgb ground = colourOf(seed, 7);
    const Rgb face = colourOf(seed + 17, 23);
    const Rgb ink = {40, 30, 30};
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    const int cx = width / 2;
    const int cy = height / 2;
    const int radius = (width < height ? width : height) * 2 / 5;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int dx = x - cx;
            const int dy = y - cy;
            const int eyeY = dy + radius / 3;
            const bool inFace = dx * dx + dy * dy <= radius * radius;
            const int eyeRadius = radius / 8 + 1;
            const bool inEye = (eyeY * eyeY + (dx - radius / 3) * (dx - radius / 3) <= eyeRadius * eyeRadius) ||
                               (eyeY * eyeY + (dx + radius / 3) * (dx + radius / 3) <= eyeRadius * eyeRadius);
            const int smile = dx * dx + (dy - radius / 8) * (dy - radius / 8);
            const bool inSmile = dy > radius / 4 && smile <= (radius * 3 / 5) * (radius * 3 / 5) &&
                                 smile >= (radius / 2) * (radius / 2);
            const Rgb colour = !inFace ? ground : (inEye || inSmile) ? ink : face;
            unsigned char* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
        }
    }
    return pixels;
}

void appendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

std::string encodePng(const std::vector<unsigned char>& pixels, int width, int height) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendPng, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, &pixels[static_cast<size_t>(y) * static_cast<size_t>(width) * 3]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string encodeJpeg(const std::vector<unsigned char>& pixels, int width, int height) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(&pixels[cinfo.next_scanline * static_cast<size_t>(width) * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

}  // namespace

Picture AvatarPainter::paint(int64_t id) {
    const Format& format = kFormats[static_cast<size_t>((id - 1) % static_cast<int64_t>(kFormats.size()))];
    const std::vector<unsigned char> pixels = draw(id, format.width, format.height);
    Picture picture;
    picture.width = format.width;
    picture.height = format.height;
    picture.mimeType = format.png ? "image/png" : "image/jpeg";
    picture.bytes = format.png ? encodePng(pixels, format.width, format.height)
                               : encodeJpeg(pixels, format.width, format.height);
    return picture;
}

}  // namespace vonaro::server
