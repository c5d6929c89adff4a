#pragma once
// Helpers for the render suites: the engine fixture with a software renderer attached,
// pictures made in memory and pixel probes. Probes take design points (y up) and read the
// pixel whose square holds that point.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/base/Color.h"
#include "engine/director/Director.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/Scene.h"
#include "engine/render/Renderer.h"
#include "support/EngineTestFixture.h"

namespace rendertest {

// A picture of one colour.
inline engine::RefPtr<engine::Texture> solidTexture(int w, int h, engine::Color4B c) {
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(w) * h * 4);
    for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    engine::Image image;
    image.initWithPixels(w, h, std::move(rgba));
    return engine::Texture::createWithImage(std::move(image));
}

// The same with one clear pixel in the top-left corner: not one colour, so the renderer
// reads its texels instead of filling a solid colour.
inline engine::RefPtr<engine::Texture> markedTexture(int w, int h, engine::Color4B c) {
    engine::Image image = solidTexture(w, h, c)->image();
    std::fill(image.pixels().begin(), image.pixels().begin() + 4, 0);
    return engine::Texture::createWithImage(std::move(image));
}

using TextureMaker = engine::RefPtr<engine::Texture> (*)(int, int, engine::Color4B);
// Both kinds of picture, for tests that must hold on the fill and on the texel paths.
constexpr TextureMaker kTextureKinds[] = {solidTexture, markedTexture};

constexpr engine::Color4B kRed{255, 0, 0, 255};
constexpr engine::Color4B kGreen{0, 255, 0, 255};
constexpr engine::Color4B kBlue{0, 0, 255, 255};
constexpr engine::Color4B kWhite{255, 255, 255, 255};
constexpr engine::Color4B kBlack{0, 0, 0, 255};

// A picture split in four: top-left red, top-right green, bottom-left blue, bottom-right
// white (as stored: rows top to bottom), so a probe tells how it was turned or mirrored.
inline engine::RefPtr<engine::Texture> quadrantTexture(int size) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool left = x < size / 2, top = y < size / 2;
            const engine::Color4B c = top ? (left ? kRed : kGreen) : (left ? kBlue : kWhite);
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        }
    engine::Image image;
    image.initWithPixels(size, size, std::move(rgba));
    return engine::Texture::createWithImage(std::move(image));
}

inline engine::Color4B pixelAt(const engine::Image& image, int x, int y) {
    const uint8_t* p = image.pixels().data() + (size_t(y) * image.width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// True when every channel of `actual` lies within `tolerance` of `expected`.
inline ::testing::AssertionResult near(engine::Color4B actual, engine::Color4B expected, int tolerance = 2) {
    const int diffs[4] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b, actual.a - expected.a};
    for (int d : diffs)
        if (std::abs(d) > tolerance)
            return ::testing::AssertionFailure()
                   << "colour (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", "
                   << int(actual.a) << ") is not near (" << int(expected.r) << ", " << int(expected.g) << ", "
                   << int(expected.b) << ", " << int(expected.a) << ")";
    return ::testing::AssertionSuccess();
}

// The engine fixture (director at 800 × 480, running scene, captured log) with a software
// renderer attached.
class RenderFixture : public EngineTestFixture {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 480;

    void SetUp() override {
        EngineTestFixture::SetUp();
        useWindow(kWidth, kHeight);
    }
    void TearDown() override {
        renderer.reset();
        EngineTestFixture::TearDown();
    }

    // A window (and surface) of width × height pixels from now on.
    void useWindow(int width, int height) {
        renderer.reset();
        engine::Director::getInstance()->setFrameSize(float(width), float(height));
        renderer = engine::Renderer::createSoftware(width, height);
        engine::Director::getInstance()->setRenderer(renderer.get());
    }

    // Runs one frame and returns what it drew.
    engine::Image frame() {
        frames(1);
        return renderer->captureFrame();
    }

    // The drawn colour at a design point (in an 800 × 480 window).
    engine::Color4B at(const engine::Image& image, float x, float y) const {
        return pixelAt(image, int(x), int(kHeight - y));
    }

    std::unique_ptr<engine::Renderer> renderer;
};

}  // namespace rendertest
