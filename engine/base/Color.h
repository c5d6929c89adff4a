#pragma once
// 8-bit colours: Color3B for tints, Color4B where an alpha channel travels with the colour.

#include <cstdint>

namespace engine {

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(Color3B o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(Color3B o) const { return !(*this == o); }

    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
    static constexpr Color3B red() { return {255, 0, 0}; }
    static constexpr Color3B green() { return {0, 255, 0}; }
    static constexpr Color3B blue() { return {0, 0, 255}; }
    static constexpr Color3B yellow() { return {255, 255, 0}; }
    static constexpr Color3B gray() { return {166, 166, 166}; }
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(Color4B o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(Color4B o) const { return !(*this == o); }
};

}  // namespace engine
