#include "ui/RoundAvatar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {
constexpr int kChannels = 4;
constexpr int kAlpha = 3;
}  // namespace

engine::Image roundAvatar(const engine::Image& picture) {
    engine::Image round;
    if (picture.empty() || picture.width() <= 0 || picture.height() <= 0) return round;
    const int side = std::min(picture.width(), picture.height());
    const int left = (picture.width() - side) / 2;
    const int top = (picture.height() - side) / 2;
    const float radius = static_cast<float>(side) / 2.f;
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * static_cast<size_t>(side) * kChannels);
    const std::vector<uint8_t>& source = picture.pixels();
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const size_t from = (static_cast<size_t>(top + y) * static_cast<size_t>(picture.width()) +
                                 static_cast<size_t>(left + x)) * kChannels;
            const size_t to = (static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x)) * kChannels;
            std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(from), kChannels,
                        pixels.begin() + static_cast<std::ptrdiff_t>(to));
            // The pixel centre's distance from the circle's rim: inside 1, outside 0, between on the rim.
            const float dx = static_cast<float>(x) + 0.5f - radius;
            const float dy = static_cast<float>(y) + 0.5f - radius;
            const float coverage = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.f, 1.f);
            pixels[to + kAlpha] = static_cast<uint8_t>(std::lround(pixels[to + kAlpha] * coverage));
        }
    }
    round.initWithPixels(side, side, std::move(pixels));
    return round;
}
