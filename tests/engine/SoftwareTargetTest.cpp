// The software target on its own, in target pixels: turned and scaled pictures match a
// straightforward rasterisation pixel by pixel, nothing of a last frame shows through where
// its clear is left out, and frames drawn only where they changed equal whole redraws, with
// any number of drawing threads.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <random>
#include <vector>

#include "engine/graphics/Texture.h"
#include "engine/render/PixelSpans.h"
#include "engine/render/SoftwareTarget.h"

using namespace engine;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr float kPi = 3.14159265358979f;
// Drawing threads the targets are tried with: one alone, and counts that split the rows unevenly.
constexpr int kWorkerCounts[] = {1, 2, 3, 5};

// A picture whose texels all differ; with `translucent`, alpha varies too and some texels are clear.
RefPtr<Texture> distinctTexture(int w, int h, bool translucent) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t a = translucent ? uint8_t((x * 7 + y * 13) % 5 == 0 ? 0 : 60 + (x * y) % 196) : 255;
            rgba.insert(rgba.end(), {uint8_t(x * 6), uint8_t(y * 9), uint8_t(255 - x * 3 - y), a});
        }
    Image image;
    image.initWithPixels(w, h, std::move(rgba));
    return Texture::createWithImage(std::move(image));
}

// A picture of one colour, `alpha` everywhere.
RefPtr<Texture> solidTexture(int w, int h, uint8_t alpha) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {40, 180, 90, alpha});
    Image image;
    image.initWithPixels(w, h, std::move(rgba));
    return Texture::createWithImage(std::move(image));
}

// Node to pixels: scaled, turned clockwise by `degrees` (y down) about the node origin, moved to `at`.
AffineTransform placement(float degrees, float scale, Vec2 at) {
    const float r = degrees * kPi / 180, c = std::cos(r) * scale, s = std::sin(r) * scale;
    return {c, s, s, -c, at.x, at.y};  // node y up, target y down
}

uint32_t premultipliedAt(const Image& image, int x, int y) {
    const uint8_t* p = image.pixels().data() + (size_t(y) * size_t(image.width()) + size_t(x)) * 4;
    return spans::premultiply(p[0], p[1], p[2], p[3]);
}

TEST(SoftwareTargetTest, TurnedAndScaledPicturesMatchAStraightforwardRasterisation) {
    struct Case {
        const char* what;
        float degrees, scale;
        Vec2 at;
        bool translucent;
        Color3B tint;
        uint8_t opacity;
        BlendMode blend;
    };
    const Case cases[] = {
        {"upright", 0, 1, {100, 120}, false, {255, 255, 255}, 255, BlendMode::Alpha},
        {"upright and scaled", 0, 2.3f, {40, 150}, false, {255, 255, 255}, 255, BlendMode::Alpha},
        {"a quarter turn", 90, 1, {160, 40}, false, {255, 255, 255}, 255, BlendMode::Alpha},
        {"a half turn, scaled down", 180, 0.7f, {200, 60}, true, {255, 255, 255}, 255, BlendMode::Alpha},
        {"30 degrees", 30, 1, {150, 60}, false, {255, 255, 255}, 255, BlendMode::Alpha},
        {"45 degrees, scaled, translucent", 45, 1.6f, {160, 20}, true, {255, 255, 255}, 255, BlendMode::Alpha},
        {"137 degrees, tinted, half opacity", 137, 2.1f, {170, 110}, true, {200, 90, 255}, 128, BlendMode::Alpha},
        {"250 degrees, opaque, faded", 250, 1.3f, {120, 90}, false, {255, 255, 255}, 77, BlendMode::Alpha},
        {"a hair off upright", 0.05f, 1.5f, {60, 50}, false, {255, 255, 255}, 255, BlendMode::Alpha},
        {"-20 degrees, additive", -20, 1.8f, {90, 100}, true, {255, 255, 255}, 255, BlendMode::Additive},
        {"300 degrees, additive, dimmed", 300, 1.1f, {200, 140}, false, {120, 255, 40}, 200, BlendMode::Additive},
        {"past the edges", 75, 4.5f, {250, 150}, false, {255, 255, 255}, 255, BlendMode::Alpha},
    };
    constexpr int kW = 37, kH = 23;
    for (const int workers : kWorkerCounts)
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", drawing threads " + std::to_string(workers));
        const RefPtr<Texture> texture = distinctTexture(kW, kH, c.translucent);
        const Image source = texture->image();
        // Off the pixel grid, so that few centres fall exactly on a texel's edge.
        const AffineTransform transform = placement(c.degrees, c.scale, {c.at.x + 0.37f, c.at.y + 0.21f});
        SoftwareTarget target(kWidth, kHeight, SoftwareTarget::Redraw::Changes, workers);
        target.beginFrame({0, 0, kWidth, kHeight});
        target.drawTexture(*texture, {0, 0, kW, kH}, {0, 0, kW, kH}, transform, c.tint, c.opacity, c.blend);
        const Image drawn = target.capture();

        // Each pixel centre taken back to the picture in double precision.
        const double a = transform.a, b = transform.b, cc = transform.c, d = transform.d;
        const double det = a * d - b * cc;
        const spans::Modulation modulation{uint8_t(spans::mul255(c.tint.r, c.opacity)),
                                           uint8_t(spans::mul255(c.tint.g, c.opacity)),
                                           uint8_t(spans::mul255(c.tint.b, c.opacity)), c.opacity};
        int compared = 0, covered = 0, skipped = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const double px = x + 0.5 - double(transform.tx), py = y + 0.5 - double(transform.ty);
                const double nx = (d * px - cc * py) / det, ny = (a * py - b * px) / det;
                const double u = nx, v = kH - ny;
                // Centres within a hair of a texel's edge may round either way.
                const bool nearPicture = u > -0.01 && u < kW + 0.01 && v > -0.01 && v < kH + 0.01;
                const double du = std::fabs(u - std::round(u)), dv = std::fabs(v - std::round(v));
                if (nearPicture && (du < 0.01 || dv < 0.01)) {
                    ++skipped;
                    continue;
                }
                uint32_t expected = 0xFF000000u;
                if (u > 0 && u < kW && v > 0 && v < kH) {
                    const uint32_t texel = premultipliedAt(source, int(u), int(v));
                    if (c.blend == BlendMode::Additive) spans::addModulated(&expected, &texel, 1, modulation);
                    else spans::blendModulated(&expected, &texel, 1, modulation);
                    ++covered;
                }
                ASSERT_EQ(premultipliedAt(drawn, x, y), expected) << "pixel " << x << "," << y;
                ++compared;
            }
        EXPECT_GT(covered, 300);
        EXPECT_LT(skipped, covered / 10);
    }
}

// A frame drawn over a white one must look exactly like the same frame drawn on a fresh
// target: whatever the first picture leaves uncovered or lets show through was cleared.
TEST(SoftwareTargetTest, NothingOfTheLastFrameShowsThroughTheFirstPicture) {
    struct Case {
        const char* what;
        RefPtr<Texture> texture;
        Rect source;
        AffineTransform transform;
        Rect viewport;
        uint8_t opacity;
        BlendMode blend;
    };
    const AffineTransform upright = placement(0, 1, {0, kHeight});
    const Rect screen{0, 0, kWidth, kHeight};
    const Rect whole{0, 0, kWidth, kHeight};
    const RefPtr<Texture> opaque = distinctTexture(kWidth, kHeight, false);
    const Case cases[] = {
        {"an opaque picture over all of it", opaque, whole, upright, screen, 255, BlendMode::Alpha},
        {"one colour over all of it", solidTexture(kWidth, kHeight, 255), whole, upright, screen, 255,
         BlendMode::Alpha},
        {"scaled up from a part", opaque, {10, 10, 80, 50}, placement(0, 4, {0, kHeight}), screen, 255,
         BlendMode::Alpha},
        {"turned a little and scaled to cover", opaque, whole, placement(2, 1.2f, {-20, kHeight + 20}), screen, 255,
         BlendMode::Alpha},
        {"turned a little: the corners stay uncovered", opaque, whole, placement(2, 1, {0, kHeight}), screen, 255,
         BlendMode::Alpha},
        {"one column short", opaque, {0, 0, kWidth - 1, kHeight}, upright, screen, 255, BlendMode::Alpha},
        {"one row short", opaque, {0, 0, kWidth, kHeight - 1}, upright, screen, 255, BlendMode::Alpha},
        {"moved half a pixel", opaque, whole, placement(0, 1, {0.5f, kHeight}), screen, 255, BlendMode::Alpha},
        {"faded", opaque, whole, upright, screen, 254, BlendMode::Alpha},
        {"half-transparent picture", solidTexture(kWidth, kHeight, 128), whole, upright, screen, 255,
         BlendMode::Alpha},
        {"translucent texels", distinctTexture(kWidth, kHeight, true), whole, upright, screen, 255, BlendMode::Alpha},
        {"additive", opaque, whole, upright, screen, 255, BlendMode::Additive},
        {"a letterboxed clip", opaque, {0, 0, kWidth - 60, kHeight}, placement(0, 1, {30, kHeight}),
         {30, 0, kWidth - 60, kHeight}, 255, BlendMode::Alpha},
    };
    const RefPtr<Texture> white = solidTexture(kWidth, kHeight, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect dest{0, 0, c.source.size.width, c.source.size.height};
        SoftwareTarget reused(kWidth, kHeight), fresh(kWidth, kHeight);
        reused.beginFrame(screen);
        reused.drawTexture(*white, whole, whole, upright, {255, 255, 255}, 255, BlendMode::Alpha);
        for (SoftwareTarget* target : {&reused, &fresh}) {
            target->beginFrame(c.viewport);
            target->drawTexture(*c.texture, c.source, dest, c.transform, {255, 255, 255}, c.opacity, c.blend);
        }
        const Image expected = fresh.capture(), drawn = reused.capture();
        ASSERT_EQ(drawn.pixels(), expected.pixels());
    }
    SoftwareTarget target(kWidth, kHeight);
    target.beginFrame(screen);
    target.drawTexture(*white, whole, whole, upright, {255, 255, 255}, 255, BlendMode::Alpha);
    target.beginFrame(screen);
    target.fillRect({0, 0, 10, 10}, upright, {255, 0, 0, 255}, 255);
    const Image filled = target.capture();
    EXPECT_EQ(premultipliedAt(filled, 5, kHeight - 5), spans::premultiply(255, 0, 0, 255));
    EXPECT_EQ(premultipliedAt(filled, 50, 50), 0xFF000000u) << "a colour fill first clears the rest";
    target.beginFrame(screen);
    EXPECT_EQ(premultipliedAt(target.capture(), 50, 50), 0xFF000000u) << "an empty frame is black";
}

// One picture of a changing frame, in target pixels.
struct Placed {
    RefPtr<Texture> texture;  // null: a colour fill
    float degrees, scale;
    Vec2 at;
    uint8_t opacity;
    BlendMode blend;
};

void drawPlaced(SoftwareTarget& target, const Placed& p) {
    const AffineTransform transform = placement(p.degrees, p.scale, p.at);
    if (!p.texture) {
        target.fillRect({0, 0, 30, 20}, transform, {200, 40, 40, 160}, p.opacity);
        return;
    }
    const Rect whole{0, 0, float(p.texture->getPixelsWide()), float(p.texture->getPixelsHigh())};
    target.drawTexture(*p.texture, whole, whole, transform, {255, 230, 200}, p.opacity, p.blend);
}

// Frames that change from one to the next as a game's do: pictures move, turn, fade, come,
// go, trade places, get new pixels, are replaced by new pictures where they were, and an
// opaque background comes and goes. Each frame drawn only where it changed, by any number of
// threads, must equal the same frame drawn whole by one.
class SoftwareTargetThreadsTest : public ::testing::TestWithParam<int> {};

TEST_P(SoftwareTargetThreadsTest, FramesDrawnWhereTheyChangedEqualWholeFrames) {
    std::mt19937 random(12345);
    const auto uniform = [&random](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    };
    const RefPtr<Texture> background = distinctTexture(kWidth, kHeight, false);
    const auto newPicture = [&]() -> Placed {
        const int kind = int(random() % 4);
        RefPtr<Texture> texture = kind == 0 ? nullptr
                                  : kind == 1 ? solidTexture(20 + int(random() % 30), 15, uint8_t(random()))
                                              : distinctTexture(10 + int(random() % 40), 8 + int(random() % 30), kind == 3);
        const bool turned = random() % 2 == 0;
        return {texture, turned ? uniform(0, 360) : 0, turned ? uniform(0.5f, 2.5f) : 1,
                {std::round(uniform(-20, kWidth + 20)), std::round(uniform(-20, kHeight + 20))},
                uint8_t(random() % 3 == 0 ? 90 + random() % 160 : 255),
                random() % 5 == 0 ? BlendMode::Additive : BlendMode::Alpha};
    };
    std::vector<Placed> scene;
    for (int i = 0; i < 12; ++i) scene.push_back(newPicture());
    bool withBackground = true;
    SoftwareTarget changes(kWidth, kHeight, SoftwareTarget::Redraw::Changes, GetParam());
    SoftwareTarget whole(kWidth, kHeight, SoftwareTarget::Redraw::Whole, 1);
    SoftwareTarget threadedWhole(kWidth, kHeight, SoftwareTarget::Redraw::Whole, GetParam());
    for (int frame = 0; frame < 120; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        for (int step = int(random() % 4); step > 0; --step) {
            Placed& some = scene[random() % scene.size()];
            switch (random() % 9) {
                case 0: some.at.x += uniform(-6, 6), some.at.y += uniform(-6, 6); break;
                case 1: some.degrees += uniform(-10, 10); break;
                case 2: some.opacity = uint8_t(random()); break;
                case 3: scene.push_back(newPicture()); break;
                case 4: if (scene.size() > 2) scene.erase(scene.begin() + long(random() % scene.size())); break;
                case 5: std::swap(some, scene[random() % scene.size()]); break;
                case 6:  // new pixels for the same picture
                    if (some.texture) some.texture->setImage(distinctTexture(some.texture->getPixelsWide(),
                                                                             some.texture->getPixelsHigh(), true)->image());
                    break;
                case 7:  // the picture let go, then a new one of its size made where it was
                    if (some.texture) {
                        const int w = some.texture->getPixelsWide(), h = some.texture->getPixelsHigh();
                        some.texture = nullptr;
                        some.texture = solidTexture(w, h, uint8_t(random()));
                    }
                    break;
                default: withBackground = !withBackground; break;
            }
        }
        for (SoftwareTarget* target : {&changes, &whole, &threadedWhole}) {
            target->beginFrame({0, 0, kWidth, kHeight});
            if (withBackground) drawPlaced(*target, {background, 0, 1, {0, kHeight}, 255, BlendMode::Alpha});
            for (const Placed& p : scene) drawPlaced(*target, p);
            target->endFrame();
        }
        const Image expected = whole.capture();
        ASSERT_EQ(changes.capture().pixels(), expected.pixels());
        ASSERT_EQ(threadedWhole.capture().pixels(), expected.pixels());
    }
}

INSTANTIATE_TEST_SUITE_P(DrawingThreads, SoftwareTargetThreadsTest, ::testing::ValuesIn(kWorkerCounts));

// A target let go with a frame recorded and not yet drawn, or right after it was made, stops
// its drawing threads and goes; one asked for no threads draws with the caller alone.
TEST(SoftwareTargetTest, TargetsGoWithTheirDrawingThreadsAtAnyPoint) {
    const RefPtr<Texture> picture = distinctTexture(kWidth, kHeight, true);
    const Rect whole{0, 0, kWidth, kHeight};
    for (int round = 0; round < 20; ++round) {
        SoftwareTarget idle(kWidth, kHeight, SoftwareTarget::Redraw::Changes, 4);
        auto recorded = std::make_unique<SoftwareTarget>(kWidth, kHeight, SoftwareTarget::Redraw::Changes, 4);
        recorded->beginFrame(whole);
        recorded->drawTexture(*picture, whole, whole, placement(float(round), 1, {0, kHeight}), {255, 255, 255}, 255,
                              BlendMode::Alpha);
        recorded.reset();
    }
    EXPECT_EQ(SoftwareTarget(kWidth, kHeight, SoftwareTarget::Redraw::Changes, 0).workers(), 1);
    EXPECT_EQ(SoftwareTarget(kWidth, kHeight, SoftwareTarget::Redraw::Changes, 3).workers(), 3);
}

// The surface is made on first use: a target captured before any frame, or after a frame begun
// and not drawn, shows opaque black over its whole size, as one made with its surface would.
TEST(SoftwareTargetTest, ATargetThatHasDrawnNothingCapturesBlackOfItsWholeSize) {
    for (const bool begun : {false, true}) {
        SCOPED_TRACE(begun ? "a frame begun" : "no frame");
        SoftwareTarget target(kWidth, kHeight, SoftwareTarget::Redraw::Changes, 4);
        if (begun) target.beginFrame({0, 0, kWidth, kHeight});
        const Image shown = target.capture();
        ASSERT_EQ(shown.width(), kWidth);
        ASSERT_EQ(shown.height(), kHeight);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kWidth - 1, kHeight - 1}, std::pair{kWidth / 2, 7}})
            EXPECT_EQ(premultipliedAt(shown, x, y), 0xFF000000u) << x << "," << y;
    }
}

// From its second frame on, a picture drawn with the same tint and opacity blends from a copy
// already multiplied by them: every frame must come out as the first, drawn without it.
TEST(SoftwareTargetTest, PicturesDrawnAlikeFrameAfterFrameKeepTheirPixels) {
    const RefPtr<Texture> background = distinctTexture(kWidth, kHeight, false);
    const RefPtr<Texture> translucent = distinctTexture(64, 48, true);
    const RefPtr<Texture> opaque = distinctTexture(40, 40, false);
    const Placed scene[] = {
        {background, 0, 1, {0, kHeight}, 255, BlendMode::Alpha},
        {translucent, 0, 1, {20, 120}, 128, BlendMode::Alpha},
        {translucent, 0, 1.7f, {100, 150}, 200, BlendMode::Alpha},
        {translucent, 33, 1.2f, {200, 60}, 77, BlendMode::Alpha},
        {opaque, 250, 1.4f, {260, 170}, 255, BlendMode::Alpha},  // tinted only: its copy stays opaque
        {opaque, 10, 1, {40, 190}, 140, BlendMode::Additive},
    };
    for (const int workers : {1, 3}) {
        SCOPED_TRACE("drawing threads " + std::to_string(workers));
        SoftwareTarget target(kWidth, kHeight, SoftwareTarget::Redraw::Whole, workers);
        std::vector<uint8_t> first;
        for (int frame = 0; frame < 4; ++frame) {
            target.beginFrame({0, 0, kWidth, kHeight});
            for (const Placed& p : scene) drawPlaced(target, p);
            const Image drawn = target.capture();
            if (frame == 0) first = drawn.pixels();
            else ASSERT_EQ(drawn.pixels(), first) << "frame " << frame;
        }
    }
}

// A frame shows each picture as it was when drawn into it, even when another target took the
// picture's copy since or its pixels changed before the frame was finished.
TEST(SoftwareTargetTest, AFrameShowsPicturesAsTheyWereWhenDrawn) {
    const RefPtr<Texture> picture = solidTexture(20, 20, 255);
    const Image before = picture->image();
    const AffineTransform at = placement(0, 1, {10, 30});
    const Rect whole{0, 0, 20, 20};
    SoftwareTarget first(kWidth, kHeight), second(kWidth, kHeight);
    first.beginFrame({0, 0, kWidth, kHeight});
    first.drawTexture(*picture, whole, whole, at, {255, 255, 255}, 255, BlendMode::Alpha);
    second.beginFrame({0, 0, kWidth, kHeight});
    second.drawTexture(*picture, whole, whole, at, {255, 255, 255}, 255, BlendMode::Alpha);
    picture->setImage(distinctTexture(20, 20, false)->image());
    const uint32_t old = premultipliedAt(before, 0, 0);
    EXPECT_EQ(premultipliedAt(first.capture(), 15, 15), old);
    EXPECT_EQ(premultipliedAt(second.capture(), 15, 15), old);
    first.beginFrame({0, 0, kWidth, kHeight});
    first.drawTexture(*picture, whole, whole, at, {255, 255, 255}, 255, BlendMode::Alpha);
    EXPECT_EQ(premultipliedAt(first.capture(), 15, 15), premultipliedAt(picture->image(), 5, 5)) << "the next frame shows the new pixels";
}

}  // namespace
