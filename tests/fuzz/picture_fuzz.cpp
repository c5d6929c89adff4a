// Picture decoding and the size reader: any bytes decode or are refused with a reason, a
// decoded picture is within the side limit with exactly its pixels, and the size reader
// (Image::readInfo, which checks a picture without decoding it) agrees with decoding: it
// accepts every picture that decodes, with the same size, and when it refuses one, decoding
// refuses it too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/backends/ImageCodecs.h"
#include "engine/graphics/Image.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::installImageCodecs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int infoWidth = 0, infoHeight = 0;
    std::string infoError;
    const bool readable = engine::Image::readInfo(data, size, infoWidth, infoHeight, &infoError);
    if (readable == !infoError.empty()) std::abort();
    engine::Image image;
    std::string error;
    if (!image.initWithData(data, size, engine::ImageFormat::Auto, &error)) {
        if (error.empty() || !image.empty()) std::abort();
        return 0;
    }
    const int w = image.width(), h = image.height();
    if (w < 1 || h < 1 || w > 4096 || h > 4096) std::abort();
    if (image.pixels().size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) std::abort();
    if (!readable || infoWidth != w || infoHeight != h) std::abort();
    return 0;
}
