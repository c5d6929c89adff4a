/*
 * Shrinks a square picture by walking the output pixels and summing the source pixels under each
 * one. The weight of a source pixel is the product of its vertical and horizontal coverage. Colour
 * sums are divided by the alpha sum, and the alpha sum by the area. `scaled` is filled only at the
 * end, after both checks have passed.
 */
#include "IconScaler.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace icons {
namespace {

// How much of source pixel `s` the output pixel `d` covers, when each output pixel spans
// `ratio` source pixels.
double coverage(int d, int s, double ratio) {
    // The overlap of two intervals. With 5 pixels scaled to 2 the ratio is 2.5: output 0 spans 0
    // to 2.5 and takes 0.5 of source pixel 2, and output 1 takes the other 0.5. Intervals that do
    // not meet give a negative length, cut to 0.
    const double start = std::max(d * ratio, static_cast<double>(s));
    const double end = std::min((d + 1) * ratio, static_cast<double>(s + 1));
    return std::max(0.0, end - start);
}

uint8_t toByte(double value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0))); }

}  // namespace

bool scaleDown(const engine::Image& source, int side, engine::Image& scaled, std::string& error) {
    const int from = source.width();
    if (from <= 0 || source.height() != from) {
        error = "the picture is not square (" + std::to_string(from) + " x " + std::to_string(source.height()) + ")";
        return false;
    }
    // With `side` no larger than `from` the ratio is at least 1, so each output pixel covers some
    // source area and `area` cannot be 0 in the division below.
    if (side < 1 || side > from) {
        error = "the side " + std::to_string(side) + " is not between 1 and the picture's " + std::to_string(from);
        return false;
    }
    const double ratio = static_cast<double>(from) / side;
    const std::vector<uint8_t>& in = source.pixels();
    std::vector<uint8_t> out(static_cast<size_t>(side) * static_cast<size_t>(side) * 4);
    for (int dy = 0; dy < side; ++dy) {
        for (int dx = 0; dx < side; ++dx) {
            double sums[4] = {0, 0, 0, 0};  // alpha-weighted red, green, blue; alpha
            double area = 0;
            // The end is rounded up to include a partly covered last pixel; the limit keeps a
            // rounding error in the ratio from reaching past the picture.
            const int sy0 = static_cast<int>(dy * ratio), sy1 = std::min(from, static_cast<int>(std::ceil((dy + 1) * ratio)));
            const int sx0 = static_cast<int>(dx * ratio), sx1 = std::min(from, static_cast<int>(std::ceil((dx + 1) * ratio)));
            for (int sy = sy0; sy < sy1; ++sy) {
                for (int sx = sx0; sx < sx1; ++sx) {
                    const double weight = coverage(dy, sy, ratio) * coverage(dx, sx, ratio);
                    const uint8_t* p = &in[(static_cast<size_t>(sy) * static_cast<size_t>(from) + static_cast<size_t>(sx)) * 4];
                    const double alpha = p[3] * weight;
                    for (int c = 0; c < 3; ++c) sums[c] += p[c] * alpha;
                    sums[3] += alpha;
                    area += weight;
                }
            }
            uint8_t* q = &out[(static_cast<size_t>(dy) * static_cast<size_t>(side) + static_cast<size_t>(dx)) * 4];
            // With two opaque red and two transparent pixels under one output pixel, red stays 255
            // and alpha becomes 510 / 4 = 127.5, rounded to 128. A zero alpha sum gives black
            // instead of a division by zero.
            for (int c = 0; c < 3; ++c) q[c] = sums[3] > 0 ? toByte(sums[c] / sums[3]) : 0;
            q[3] = toByte(sums[3] / area);
        }
    }
    scaled.initWithPixels(side, side, std::move(out));
    return true;
}

}  // namespace icons
